#!/usr/bin/env bash
# Sets up and builds like run.sh, then opens the program on a virtual X
# display, saves a screenshot of it and prints the PNG's path; no display of
# one's own is needed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" build/release -- --target pelmo-demo

program="$root/build/release/app/pelmo-demo"
png="$root/build/release/pelmo-demo-look.png"

# Runs on the virtual display: start, wait for the window, take the screen,
# stop with Ctrl-C's signal.
xvfb-run -a -s "-screen 0 1920x1040x24" bash -c '
    set -euo pipefail
    program="$1"
    png="$2"
    "$program" &
    pid=$!
    if ! timeout 60 xdotool search --sync --all --pid "$pid" --name "^PELMO 2\.0$" >/dev/null; then
        kill -INT "$pid" || true
        echo "the window did not open" >&2
        exit 1
    fi
    sleep 0.5
    import -window root "$png"
    kill -INT "$pid"
    wait "$pid"
' look "$program" "$png"
echo "$png"
