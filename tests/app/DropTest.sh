#!/usr/bin/env bash
# DropTest.sh <check> <pelmo-demo> <xdnd_drop> <x_close_request> [tries]:
# files dropped on the program's window through the X server, as a file
# manager drops them (xdnd_drop). Needs a display, xdotool and sox.
#
# QuitDuringAnalysis: for each of the tries, starts the program, drops a
# four-minute WAV and asks the program to quit once the analysis window
# shows: with the close button's request and with Ctrl-C in turn, at a moment
# that varies from try to try, up to a little past the analysis's end. Each
# quit must end the program within 10 s; a quit that does not is lost.
# Prints the count and fails on any lost quit.
#
# RefusedWhileBusy: while a message box is open, and while an analysis runs,
# a drag is refused, so that the source's pointer shows that nothing will
# happen; once the box is closed, or the analysis cancelled, a drag is
# accepted again.
set -uo pipefail
check="$1"
program="$2"
drop="$3"
close_request="$4"
tries="${5:-1}"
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

# noise FILE SECONDS RATE CHANNELS: noise, which is analysed like music.
noise() {
    sox -n -r "$3" -c "$4" -b 16 "$1" synth "$2" pinknoise vol 0.3 || fail "sox could not write $1"
}

# The close request's atoms, as a window manager keeps them, before the
# program starts.
exec {held}< <("$close_request" --hold)
holder=$!
read -r -t 10 ready <&"$held" && [ "$ready" = ready ] || fail "the close request's atoms were not made"

# Starts the program; sets pid and window.
start() {
    "$program" >/dev/null 2>&1 &
    pid=$!
    window=$(timeout 60 xdotool search --sync --all --pid "$pid" --name "$title" 2>/dev/null | head -1)
    [ -n "$window" ] || fail "no \"PELMO 2.0\" window"
}

# The program's window with the name, once it is up.
window_named() {
    timeout 60 xdotool search --sync --all --pid "$pid" --name "$1" 2>/dev/null | head -1
}

gone() {
    ! xdotool search --all --pid "$pid" --name "$1" >/dev/null 2>&1
}

# Waits up to the limit for the process to end; sets ms to the time taken.
wait_for_end() {
    local begin
    begin=$(date +%s%N)
    while kill -0 "$pid" 2>/dev/null; do
        ms=$((($(date +%s%N) - begin) / 1000000))
        [ "$ms" -lt "$quit_limit_ms" ] || return 1
        sleep 0.02
    done
    ms=$((($(date +%s%N) - begin) / 1000000))
    wait "$pid"
}

# expect_drop accepted|refused FILE WHEN
expect_drop() {
    local answer
    "$drop" "$window" "$2" >/dev/null
    case $? in
    0) answer=accepted ;;
    3) answer=refused ;;
    *) fail "no answer to the drag $3" ;;
    esac
    [ "$answer" = "$1" ] || fail "the drag $3 $answer, expected $1"
    echo "the drag $3: $answer"
}

case "$check" in
QuitDuringAnalysis)
    noise "$folder/long.wav" 240 44100 2
    # The analysis's time on this machine, from its window's showing to its
    # going: the quits come at moments spread over it and a little past its
    # end, where the rest of the load runs.
    start
    "$drop" "$window" "$folder/long.wav" >/dev/null || fail "the first drop was not taken"
    [ -n "$(window_named '^Analyse$')" ] || fail "no analysis window after the first drop"
    begin=$(date +%s%N)
    while ! gone '^Analyse$'; do sleep 0.01; done
    analysis_ms=$((($(date +%s%N) - begin) / 1000000))
    kill -INT "$pid"
    wait_for_end || fail "the program still runs after Ctrl-C"
    pid=""
    echo "the analysis window showed for ${analysis_ms} ms"

    lost=0
    slowest=0
    for ((i = 1; i <= tries; i++)); do
        start
        "$drop" "$window" "$folder/long.wav" >/dev/null || fail "try $i: the drop was not taken"
        [ -n "$(window_named '^Analyse$')" ] || fail "try $i: no analysis window after the drop"
        delay_ms=$((RANDOM % (analysis_ms * 5 / 4 + 1)))
        sleep "$((delay_ms / 1000)).$(printf %03d $((delay_ms % 1000)))"
        gone '^Analyse$' && when=", after the analysis" || when=""
        if ((i % 2)); then
            request="close button"
            "$close_request" "$window" || fail "try $i: the close request was not sent"
        else
            request="Ctrl-C"
            kill -INT "$pid"
        fi
        if wait_for_end; then
            echo "try $i ($request$when): quit after ${ms} ms"
            ((ms > slowest)) && slowest=$ms
        else
            echo "try $i ($request$when): LOST, the program still runs $((quit_limit_ms / 1000)) s after the request"
            lost=$((lost + 1))
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
        pid=""
    done
    echo "tries $tries, quits lost $lost, slowest quit ${slowest} ms"
    [ "$lost" -eq 0 ] || fail "$lost of $tries quits lost"
    ;;
RefusedWhileBusy)
    # Twenty minutes keep the analysis window up for seconds.
    noise "$folder/long.wav" 1200 11025 1
    noise "$folder/short.wav" 5 44100 1
    # Not a WAV, though named one: the program says so in a message box.
    head -c 4096 /dev/urandom >"$folder/noise.wav"
    start
    expect_drop accepted "$folder/noise.wav" "of a file that is no WAV"
    box=$(window_named '^SDK Demo$')
    [ -n "$box" ] || fail "no message box for the file that is no WAV"
    expect_drop refused "$folder/short.wav" "while the message box is open"
    "$close_request" "$box" || fail "the message box's close request was not sent"
    for ((n = 0; n < 500; n++)); do gone '^SDK Demo$' && break; sleep 0.02; done
    gone '^SDK Demo$' || fail "the message box stays open"
    expect_drop accepted "$folder/long.wav" "after the message box"
    [ -n "$(window_named '^Analyse$')" ] || fail "no analysis window after the drop"
    expect_drop refused "$folder/short.wav" "while the analysis runs"
    # Cancelled: the file loads without chords, and without a note on them.
    "$close_request" "$(window_named '^Analyse$')" || fail "the analysis window's close request was not sent"
    for ((n = 0; n < 500; n++)); do gone '^Analyse$' && break; sleep 0.02; done
    gone '^Analyse$' || fail "the analysis was not cancelled"
    sleep 0.5
    gone '^SDK Demo$' || fail "a message box after the cancelled analysis"
    expect_drop accepted "$folder/short.wav" "after the analysis"
    kill -INT "$pid"
    wait_for_end || fail "the program still runs after Ctrl-C"
    pid=""
    ;;
*)
    fail "unknown check $check"
    ;;
esac
