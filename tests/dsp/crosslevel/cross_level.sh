#!/usr/bin/env bash
# The whole analysis at several levels, each run in its own process, side by
# side, then every run against the native portable one (cap 0). The outputs
# go to a folder of this invocation's own, so that two test runs sharing a
# build tree cannot read each other's files.
#   cross_level.sh <run> <compare> <launcher and cap>...
# where each launcher-and-cap argument is "[launcher args...] --cap=N", for
# example "--cap=6" or "qemu-x86_64 -cpu qemu64,-pni --cap=3".
set -euo pipefail
run="$1"
compare="$2"
shift 2
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

"$run" --cap=0 "$dir/portable.txt" &
pids=("$!")
outputs=()
for spec in "$@"; do
    read -r -a words <<<"$spec"
    cap="${words[-1]}"
    launcher=("${words[@]:0:${#words[@]}-1}")
    output="$dir/run${#outputs[@]}.txt"
    outputs+=("$output")
    "${launcher[@]}" "$run" "$cap" "$output" &
    pids+=("$!")
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
[ "$status" -eq 0 ] || { echo "a run failed"; exit 1; }
"$compare" "$dir/portable.txt" "${outputs[@]}"
