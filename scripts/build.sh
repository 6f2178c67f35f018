#!/usr/bin/env bash
# Configures and builds one build tree:
# build.sh <dir> [--target <name>]... [extra CMake arguments]. Without a
# target everything is built.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="$1"
shift
targets=()
while [ $# -ge 2 ] && [ "$1" = "--target" ]; do
    targets+=(--target "$2")
    shift 2
done
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$root/$dir" --parallel "$jobs" "${targets[@]}"
