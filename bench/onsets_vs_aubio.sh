#!/usr/bin/env bash
# Times the onset tracker (BM_OnsetTracking) and, as its peer, aubioonset
# from Debian's aubio-tools with its default settings, on the stereo drum
# fixture, then scores both onset lists against the fixture's truth.
# aubio is GPL: it runs here as a separate program and is never linked.
# Needs a release build (build/release, or the build tree given as the only
# argument), aubio-tools and Debian's python3-mir-eval.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
name=drums-stereo-4-4-120
runs=5

command -v aubioonset >/dev/null || { echo "onsets_vs_aubio.sh: aubioonset missing (apt-get install aubio-tools)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/truth" "$work/ours" "$work/aubio"
"$build/tools/beats-fixtures/beats-fixtures" "$work/truth" "$name" >/dev/null
wav="$work/truth/$name.wav"

"$build/bench/onset_bench" --benchmark_filter=BM_OnsetTracking --onsets="$work/ours/$name.onsets"

# The audio's length from the WAV header: the data chunk over frame size and rate.
seconds="$(/usr/bin/python3 - "$wav" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
pos, rate, frame = 12, 0, 0
while pos < len(data):
    tag, size = struct.unpack_from("<4sI", data, pos)
    if tag == b"fmt ":
        _, channels, rate, _, frame = struct.unpack_from("<HHIIH", data, pos + 8)
    elif tag == b"data":
        print(size / frame / rate)
        break
    pos += 8 + size + (size & 1)
PY
)"

# Best of several runs of the whole program: start, reading the file, analysis.
best=""
for _ in $(seq "$runs"); do
    start="$(date +%s.%N)"
    aubioonset -i "$wav" >"$work/aubio/$name.onsets"
    end="$(date +%s.%N)"
    best="$(echo "$start $end ${best:-inf}" | awk '{t = $2 - $1; b = $3; print (b == "inf" || t < b) ? t : b}')"
done
awk -v s="$seconds" -v t="$best" 'BEGIN { printf "aubioonset: %.1f ms for %.1f s of audio, %.1f x real time (best of '"$runs"' runs)\n", t * 1000, s, s / t }'

# The scorer reads every NAME.beats it finds; these carry no beats, so only
# the onset F-measure is of interest.
for dir in ours aubio; do
    : >"$work/$dir/$name.beats"
    printf '%-12s onset F %s\n' "$dir" \
        "$(/usr/bin/python3 "$root/tools/eval/beats_score.py" "$work/truth" "$work/$dir" | awk -v n="$name" '$1 == n { print $NF }')"
done
