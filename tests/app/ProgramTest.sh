#!/usr/bin/env bash
# ProgramTest.sh <check> <pelmo-demo> <run.sh> <finaliser probe>: the program
# and its start script as a shell runs them. Checks that need a display use
# the one the tests run on (scripts/test.sh starts Xvfb).
set -uo pipefail
check="$1"
program="$2"
run_script="$3"
finaliser_probe="$4"
title='^PELMO 2\.0$'

started=()
# A failed check leaves no program behind.
errors=""
trap 'for p in "${started[@]}"; do kill -KILL "$p" 2>/dev/null; done; rm -f "$errors"' EXIT

fail() {
    echo "FAILED: $*"
    exit 1
}

start() {
    "$program" &
    started+=("$!")
}

# Waits for the process's window with the title; other tests' windows on the
# same display are told apart by their process id.
wait_for_window() {
    timeout 60 xdotool search --sync --all --pid "$1" --name "$title" >/dev/null ||
        fail "no \"PELMO 2.0\" window from process $1"
}

window_count() {
    xdotool search --all --pid "$1" --name "$title" 2>/dev/null | wc -l
}

# Sends SIGINT and waits; sets code to the exit code and ms to the
# milliseconds taken.
interrupt() {
    local pid="$1" begin
    begin=$(date +%s%N)
    kill -INT "$pid"
    wait "$pid"
    code=$?
    ms=$((($(date +%s%N) - begin) / 1000000))
}

case "$check" in
TwoInstances)
    start
    start
    first=${started[0]}
    second=${started[1]}
    wait_for_window "$first"
    wait_for_window "$second"
    count=$(($(window_count "$first") + $(window_count "$second")))
    [ "$count" -eq 2 ] || fail "$count windows titled PELMO 2.0, expected 2"
    interrupt "$first"
    [ "$code" -eq 0 ] || fail "the first instance exited with $code after SIGINT"
    interrupt "$second"
    [ "$code" -eq 0 ] || fail "the second instance exited with $code after SIGINT"
    ;;
InterruptWhenIdle)
    start
    pid=${started[0]}
    wait_for_window "$pid"
    interrupt "$pid"
    echo "exited with $code ${ms} ms after SIGINT"
    [ "$code" -eq 0 ] || fail "exit code $code after SIGINT"
    [ "$ms" -le 1000 ] || fail "exit took ${ms} ms after SIGINT"
    ;;
QuitWithoutLibraryFinalisers)
    # The shared libraries' finalisers, most of them FFmpeg's dependencies'
    # that the program never uses, would page in code the system may have
    # dropped since the start: the program ends without running them, after
    # its own shutdown. The probe's finaliser says when they run. The
    # sanitizers' runtime must come first among the libraries; the probe
    # comes before it here, harmlessly.
    errors=$(mktemp)
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" LD_PRELOAD="$finaliser_probe" \
        "$program" 2>"$errors" &
    pid=$!
    started+=("$pid")
    wait_for_window "$pid"
    interrupt "$pid"
    message=$(cat "$errors")
    [ "$code" -eq 0 ] || fail "exit code $code after SIGINT: $message"
    ! grep -q 'finalisers ran' <<<"$message" || fail "the shared libraries' finalisers ran at the end"
    ;;
NoDisplay)
    message=$(env -u DISPLAY "$program" 2>&1)
    code=$?
    [ "$code" -eq 1 ] || fail "exit code $code without a display"
    grep -q 'needs an X display' <<<"$message" || fail "no message about the display: $message"
    ;;
RunScriptWithoutDisplay)
    message=$(env -u DISPLAY "$run_script" 2>&1)
    code=$?
    [ "$code" -eq 1 ] || fail "exit code $code without a display"
    [ "$(wc -l <<<"$message")" -eq 1 ] || fail "more than one line: $message"
    grep -q 'display' <<<"$message" && grep -q 'scripts/look.sh' <<<"$message" ||
        fail "no message about the display and scripts/look.sh: $message"
    ;;
*)
    fail "unknown check $check"
    ;;
esac
