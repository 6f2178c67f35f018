#!/usr/bin/env bash
# Sets up, builds everything and runs the program. Until the desktop
# application exists, the most useful program is the FFT benchmark.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" build/release
exec "$root/build/release/bench/fft_bench" "$@"
