#!/usr/bin/env bash
# Every program that takes options answers --help and --version through
# CLI11, and names an unknown option on one line of stderr with exit status 2.
# Arguments: the programs.
set -uo pipefail
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

checked=0
for program in "$@"; do
    # A program the tree does not build (the benchmark in the sanitizer tree)
    # comes as an empty argument.
    [[ -n $program ]] || continue
    checked=$((checked + 1))
    name="$(basename "$program")"
    help="$("$program" --help)" || fail "$name --help exits with $?"
    # CLI11's layout: the usage line, then the options with their help.
    grep -q "^Usage: $name \[OPTIONS\]" <<<"$help" || fail "$name --help has no CLI11 usage line: $help"
    grep -q -- "--version" <<<"$help" || fail "$name --help does not list --version"

    version="$("$program" --version)" || fail "$name --version exits with $?"
    [[ $version =~ ^$name\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$name --version prints '$version'"

    # With the arguments a program needs, so that only the option is wrong.
    err="$("$program" --no-such-option a 1 2 d 2>&1 >/dev/null)"
    status=$?
    [[ $status -eq 2 ]] || fail "$name --no-such-option exits with $status"
    [[ $(wc -l <<<"$err") -eq 1 && $err == "$name: "*--no-such-option* ]] || fail "$name --no-such-option says '$err'"
done
[[ $failures -eq 0 ]] && echo "$checked programs checked"
exit $((failures > 0))
