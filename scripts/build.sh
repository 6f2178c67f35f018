#!/usr/bin/env bash
# Configures and builds one build tree: build.sh <dir> [extra CMake arguments].
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/phase.sh"
dir="$1"
shift
jobs="$(nproc 2>/dev/null || echo 2)"
phase "configure $dir" cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
phase "build $dir" cmake --build "$root/$dir" --parallel "$jobs"
