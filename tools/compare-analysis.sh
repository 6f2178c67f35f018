#!/usr/bin/env bash
# Guards a refactoring that must not change what the analyser prints: runs
# pelmo-analyse in five ways over a fixed set of audio files, once before and
# once after the change, and compares the two output folders byte for byte.
#
#   compare-analysis.sh run ANALYSER OUTDIR [--inputs DIR] [--fixtures BIN] [--jobs N]
#   compare-analysis.sh compare OUTDIR_A OUTDIR_B
#
# run: analyses every WAV file in the inputs folder (default OUTDIR/inputs)
# with the default options, --no-grid, --print-marks (the tracker's marks,
# which --print-beats printed before it printed beats), --vocabulary 0 and
# --print-beats, and
# writes per file and mode the standard output (NAME.MODE.out) and the
# standard error with the exit status (NAME.MODE.err). An empty or missing
# inputs folder is filled first: every rhythm fixture of beats-fixtures
# (default: the one in the analyser's build tree) and two synthesised chord
# songs rendered by sox. Reuse the inputs of the first run for the second
# (--inputs), so that a change to the fixture writer cannot hide in them.
# Builds nothing.
#
# compare: reports each output that differs or exists on one side only;
# exits 0 only when both folders hold the same outputs, byte for byte.
set -euo pipefail

modes=(default no-grid print-marks vocabulary-0 print-beats)

usage()
{
    grep '^#   compare-analysis.sh' "${BASH_SOURCE[0]}" | sed 's/^# *//' >&2
    exit 2
}

# Two songs with chords the rhythm fixtures lack: a plucked 4/4 pop
# progression with a bass line at 44.1 kHz stereo, and a 3/4 minor-key waltz
# at 48 kHz with quiet noise under it. Each beat is one sox run of plucked
# notes on separate channels, mixed down; the beats are then joined.
render_song()
{
    local out="$1" rate="$2" beat="$3" perbar="$4" noise="$5"
    shift 5
    local work
    work="$(mktemp -d)"
    local n=0 parts=()
    local chord
    for chord in "$@"; do
        # chord: "bass;tone tone tone"
        local bass="${chord%%;*}" tones="${chord#*;}"
        local b
        for ((b = 0; b < perbar; ++b)); do
            local notes=() t
            [[ $b == 0 || $b == 2 ]] && notes+=(pluck "$bass")
            for t in $tones; do notes+=(pluck "$t"); done
            local channels=$((${#notes[@]} / 2))
            local part
            part="$(printf '%s/%05d.wav' "$work" "$n")"
            sox -R -r "$rate" -c "$channels" -n -c 1 -b 32 -e floating-point "$part" \
                synth "$beat" "${notes[@]}" remix "1-$channels" fade 0 "$beat" 0.05 gain -n -12
            parts+=("$part")
            n=$((n + 1))
        done
    done
    sox -R "${parts[@]}" "$work/dry.wav"
    if [[ $noise == 1 ]]; then
        local seconds
        seconds="$(soxi -D "$work/dry.wav")"
        sox -R -n -r "$rate" -c 1 -b 32 -e floating-point "$work/noise.wav" synth "$seconds" pinknoise gain -n -40
        sox -R -m "$work/dry.wav" "$work/noise.wav" -b 32 -e floating-point "$work/mix.wav"
    else
        cp "$work/dry.wav" "$work/mix.wav"
    fi
    # Stereo with the right channel a little quieter and later than the left.
    sox -R "$work/mix.wav" -c 2 -b 32 -e floating-point "$out" remix 1 1v0.8 delay 0 0.003
    rm -rf "$work"
}

make_inputs()
{
    local dir="$1" fixtures="$2"
    mkdir -p "$dir"
    "$fixtures" "$dir" >/dev/null
    command -v sox >/dev/null || { echo "compare-analysis.sh: sox missing (apt-get install sox)" >&2; exit 1; }
    local pop=("C2;C4 E4 G4" "G1;B3 D4 G4" "A1;C4 E4 A4" "F1;C4 F4 A4"
               "C2;C4 E4 G4" "E2;B3 E4 G#4" "A1;C4 E4 A4" "D2;C4 F#4 A4 D5"
               "G1;B3 D4 F4 G4" "C2;C4 E4 G4" "F1;C4 F4 A4" "G1;B3 D4 G4")
    render_song "$dir/song-pop-4-4.wav" 44100 0.5 4 0 "${pop[@]}" "${pop[@]}"
    local waltz=("A1;C4 E4 A4" "D2;D4 F4 A4" "E2;D4 E4 G#4 B4" "A1;C4 E4 A4"
                 "F1;C4 F4 A4" "C2;C4 E4 G4" "B1;D4 F4 B4" "E2;D4 E4 G#4 B4")
    render_song "$dir/song-waltz-3-4.wav" 48000 0.625 3 1 "${waltz[@]}" "${waltz[@]}" "A1;C4 E4 A4"
}

run_all()
{
    [[ $# -ge 2 ]] || usage
    local analyser outdir inputs="" fixtures="" jobs=4
    analyser="$(realpath "$1")"
    outdir="$2"
    shift 2
    while [[ $# -gt 0 ]]; do
        case "$1" in
            --inputs) inputs="$2"; shift 2 ;;
            --fixtures) fixtures="$(realpath "$2")"; shift 2 ;;
            --jobs) jobs="$2"; shift 2 ;;
            *) usage ;;
        esac
    done
    [[ -x $analyser ]] || { echo "compare-analysis.sh: $analyser is not a program" >&2; exit 1; }
    mkdir -p "$outdir"
    outdir="$(realpath "$outdir")"
    inputs="$(realpath -m "${inputs:-$outdir/inputs}")"
    if ! compgen -G "$inputs/*.wav" >/dev/null; then
        fixtures="${fixtures:-$(dirname "$analyser")/../beats-fixtures/beats-fixtures}"
        [[ -x $fixtures ]] || { echo "compare-analysis.sh: no fixture writer at $fixtures (--fixtures)" >&2; exit 1; }
        make_inputs "$inputs" "$fixtures"
    fi

    # Runs from the inputs folder with bare file names, so that the messages
    # on standard error do not depend on where the folders are.
    local file mode
    for file in "$inputs"/*.wav; do
        for mode in "${modes[@]}"; do
            printf '%s\0%s\0' "$(basename "$file")" "$mode"
        done
    done | (cd "$inputs" && xargs -0 -n 2 -P "$jobs" bash -c '
        analyser="$1"; name="$3"; mode="$4"; out="$2/${name%.wav}.$mode"
        case "$mode" in
            default) options=() ;;
            no-grid) options=(--no-grid) ;;
            print-marks) options=(--print-marks) ;;
            print-beats) options=(--print-beats) ;;
            vocabulary-0) options=(--vocabulary 0) ;;
        esac
        status=0
        "$analyser" "${options[@]}" "$name" >"$out.out" 2>"$out.err" || status=$?
        echo "exit status $status" >>"$out.err"
    ' run "$analyser" "$outdir")
    local count
    count="$(find "$outdir" -maxdepth 1 -name '*.out' | wc -l)"
    echo "compare-analysis.sh: $count outputs in $outdir"
}

compare_all()
{
    [[ $# -eq 2 ]] || usage
    local a="$1" b="$2" differ=0 same=0 name
    # Each folder listed from a subshell of its own: a relative folder is
    # relative to where the script was called, and files only in the second
    # count too.
    while IFS= read -r name; do
        if [[ ! -e $a/$name ]]; then
            echo "only in $b: $name"
            differ=$((differ + 1))
        elif [[ ! -e $b/$name ]]; then
            echo "only in $a: $name"
            differ=$((differ + 1))
        elif cmp -s "$a/$name" "$b/$name"; then
            same=$((same + 1))
        else
            echo "differs: $name"
            differ=$((differ + 1))
        fi
    done < <( { (cd "$a" && ls -1 -- *.out *.err 2>/dev/null); (cd "$b" && ls -1 -- *.out *.err 2>/dev/null); } | sort -u)
    if [[ $same -eq 0 && $differ -eq 0 ]]; then
        echo "compare-analysis.sh: no outputs in $a or $b" >&2
        exit 1
    fi
    echo "compare-analysis.sh: $same identical, $differ different or missing"
    [[ $differ -eq 0 ]]
}

case "${1:-}" in
    run) shift; run_all "$@" ;;
    compare) shift; compare_all "$@" ;;
    *) usage ;;
esac
