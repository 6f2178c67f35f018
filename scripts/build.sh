#!/usr/bin/env bash
# Configures and builds one build tree:
#   build.sh <dir> [CMake arguments] [-- <build arguments, e.g. --target app_juce>]
# A new tree is generated for Ninja when it is installed, and its test
# programs are unity builds over a precompiled GoogleTest
# (-DCHORDREC_UNITY_TESTS=OFF -DCHORDREC_PCH_TESTS=OFF among the arguments
# compile them file by file).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/phase.sh"
dir="$1"
shift
configure_args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    configure_args+=("$1")
    shift
done
[ $# -gt 0 ] && shift
build_args=("$@")
jobs="$(nproc 2>/dev/null || echo 2)"
generator=()
if [ ! -f "$root/$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
# An existing tree without new arguments is configured again by the build
# itself when a CMake file changed; configuring it here anyway would write
# generated inputs again and cost a rebuild of what depends on them.
if [ ! -f "$root/$dir/CMakeCache.txt" ] || [ ${#configure_args[@]} -gt 0 ]; then
    phase "configure $dir" cmake -S "$root" -B "$root/$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCHORDREC_UNITY_TESTS=ON -DCHORDREC_PCH_TESTS=ON "${configure_args[@]}" >/dev/null
fi
phase "build $dir${build_args[*]:+ ${build_args[*]}}" cmake --build "$root/$dir" --parallel "$jobs" "${build_args[@]}"
