#!/usr/bin/env bash
# DropThenQuit.sh <pelmo-demo> <xdnd_drop> <x_close_request> <tries>: starts
# the program, drops a four-minute WAV on its window through the X server as
# a file manager does, and asks it to quit while the analysis window shows:
# with the close button's request and with Ctrl-C in turn, at a moment that
# varies from try to try. Each quit must end the program within 10 s; a quit
# that does not is lost. Prints the count and fails on any lost quit. Needs a
# display, xdotool and sox.
set -uo pipefail
program="$1"
drop="$2"
close_request="$3"
tries="$4"
title='^PELMO 2\.0$'
quit_limit_ms=10000

folder=$(mktemp -d)
pid=""
holder=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$holder" ] && kill "$holder"; rm -rf "$folder"' EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

# Noise is analysed like music: four minutes keep the analysis window up
# for seconds.
sox -n -r 44100 -c 2 -b 16 "$folder/long.wav" synth 240 pinknoise vol 0.3 || fail "sox could not write the file"

# Waits up to the limit for the process to end; sets ms to the time taken.
wait_for_end() {
    local begin=$(date +%s%N)
    while kill -0 "$pid" 2>/dev/null; do
        ms=$((($(date +%s%N) - begin) / 1000000))
        [ "$ms" -lt "$quit_limit_ms" ] || return 1
        sleep 0.02
    done
    ms=$((($(date +%s%N) - begin) / 1000000))
    wait "$pid"
}

# The close request's atoms, as a window manager keeps them, before the
# program starts.
exec {held}< <("$close_request" --hold)
holder=$!
read -r -t 10 ready <&"$held" && [ "$ready" = ready ] || fail "the close request's atoms were not made"

lost=0
slowest=0
for ((i = 1; i <= tries; i++)); do
    "$program" >/dev/null 2>&1 &
    pid=$!
    window=$(timeout 60 xdotool search --sync --all --pid "$pid" --name "$title" 2>/dev/null | head -1)
    [ -n "$window" ] || fail "try $i: no \"PELMO 2.0\" window"
    "$drop" "$window" "$folder/long.wav" >/dev/null || fail "try $i: the drop was not taken"
    timeout 30 xdotool search --sync --all --pid "$pid" --name '^Analyse$' >/dev/null 2>&1 ||
        fail "try $i: no analysis window after the drop"
    sleep "0.$((RANDOM % 10))"
    if ((i % 2)); then
        request="close button"
        "$close_request" "$window" || fail "try $i: the close request was not sent"
    else
        request="Ctrl-C"
        kill -INT "$pid"
    fi
    if wait_for_end; then
        echo "try $i ($request): quit after ${ms} ms"
        ((ms > slowest)) && slowest=$ms
    else
        echo "try $i ($request): LOST, the program still runs $((quit_limit_ms / 1000)) s after the request"
        lost=$((lost + 1))
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    pid=""
done
echo "tries $tries, quits lost $lost, slowest quit ${slowest} ms"
[ "$lost" -eq 0 ] || fail "$lost of $tries quits lost"
