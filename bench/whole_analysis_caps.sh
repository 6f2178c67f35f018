#!/usr/bin/env bash
# Runs the whole analysis of the four-minute song (whole_analysis_bench) with
# the vector operations capped at levels 0 (portable), 3 (SSE2), 4 (SSE3),
# 5 (SSE4.1) and 6 (AVX), back to back, and prints each total relative to
# the portable level's. A level the processor lacks runs at the highest it
# has, which the table's first line of each run names. Needs a release build
# (build/release, or the build tree given as the only argument).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build/release}"
bench="$build/bench/whole_analysis_bench"

[ -x "$bench" ] || { echo "whole_analysis_caps.sh: $bench missing (build whole_analysis_bench)" >&2; exit 1; }

base=""
printf '%-4s %-9s %12s %10s\n' cap level "total ms" "/ cap 0"
for cap in 0 3 4 5 6; do
    out="$("$bench" --cap="$cap" --only=44k1-stereo-4min --no-peer)"
    level="$(awk '/^vector operations at level/ { print $NF }' <<<"$out")"
    total="$(awk '$1 == "total" { print $2 }' <<<"$out")"
    base="${base:-$total}"
    awk -v c="$cap" -v l="$level" -v t="$total" -v b="$base" 'BEGIN { printf "%-4s %-9s %12.1f %10.3f\n", c, l, t, t / b }'
done
