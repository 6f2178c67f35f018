# Sourced by the build and test scripts. phase <name> <command...> runs the
# command and, when CHORDREC_PHASE_LOG names a file, appends the phase's name
# and wall-clock seconds to it (scripts/ci-time.sh prints them).
phase() {
    local name="$1"
    shift
    local start="$EPOCHREALTIME"
    "$@"
    if [ -n "${CHORDREC_PHASE_LOG:-}" ]; then
        awk -v n="$name" -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%s\t%.1f\n", n, e - s }' \
            >>"$CHORDREC_PHASE_LOG"
    fi
}
