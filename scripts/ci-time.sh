#!/usr/bin/env bash
# Runs the whole test command (.ci/run) and then prints the wall-clock time of
# each phase: set-up, each tree's configure, build and tests, and the total.
# Exits with .ci/run's status; after a failure the phases up to it are shown.
# For a cold build: CCACHE_DISABLE=1; for two cores: taskset -c 0,1.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

start="$EPOCHREALTIME"
CHORDREC_PHASE_LOG="$log" "$root/.ci/run"
status=$?
end="$EPOCHREALTIME"

{
    echo
    echo "Phase times (s) on $(nproc) cores:"
    awk -F '\t' '{ printf "  %-26s %8.1f\n", $1, $2 }' "$log"
    awk -v s="$start" -v e="$end" 'BEGIN { printf "  %-26s %8.1f\n", "total", e - s }'
    [ "$status" -eq 0 ] || echo "  .ci/run failed with status $status"
} >&2
exit "$status"
