#!/usr/bin/env bash
# Formats every C++ file git tracks in place with clang-format, each file by
# the .clang-format nearest to it (JUCE's layout in app/ and tests/app/),
# the files style.format checks (tests/style/format_check.sh); the planted
# faults of that check stay as they are.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -z -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.inc' ':(exclude)tests/style/planted' |
    xargs -0 -n 32 -P "$(nproc 2>/dev/null || echo 2)" clang-format -i
