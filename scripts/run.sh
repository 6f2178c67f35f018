#!/usr/bin/env bash
# Sets up, builds the program (not the tests, benchmarks and tools) and runs it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The program is a window on an X display; without one, setting up and
# building would only end in its error.
if [ -z "${DISPLAY:-}" ]; then
    echo "pelmo-demo needs an X display (DISPLAY is not set); scripts/look.sh shows it on a virtual one" >&2
    exit 1
fi
if [ $# -gt 0 ]; then
    echo "pelmo-demo opens files with Load or by drag and drop; arguments are ignored"
fi

"$root/scripts/setup.sh"
"$root/scripts/build.sh" build/release -- --target pelmo-demo
exec "$root/build/release/app/pelmo-demo"
