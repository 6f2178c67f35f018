#!/usr/bin/env bash
# Sets up, builds and runs every test twice: under AddressSanitizer and
# UndefinedBehaviorSanitizer, then as the optimised release build. The tests
# run on a virtual X server (Xvfb), never on the developer's own display; its
# screen is large enough for the application's window.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
xvfb=(xvfb-run -a -s "-screen 0 1920x1040x24")
source "$root/scripts/phase.sh"

phase setup "$root/scripts/setup.sh"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# JUCE is compiled once, by the release tree, and the sanitizer tree links it
# from there (it checks our code, not JUCE's).
"$root/scripts/build.sh" build/release -- --target app_juce
"$root/scripts/build.sh" build/sanitize -DCHORDREC_SANITIZE=ON -DCHORDREC_BUILD_BENCH=OFF \
    -DCHORDREC_JUCE_ARCHIVE="$root/build/release/app/libapp_juce.a"
phase "test build/sanitize" "${xvfb[@]}" ctest --test-dir "$root/build/sanitize" --output-on-failure --parallel "$jobs"

"$root/scripts/build.sh" build/release
phase "test build/release" "${xvfb[@]}" ctest --test-dir "$root/build/release" --output-on-failure --parallel "$jobs"
