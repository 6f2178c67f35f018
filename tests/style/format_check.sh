#!/usr/bin/env bash
# Keeps every C++ file as clang-format writes it: each file by the
# .clang-format nearest to it (the tree's own, JUCE's layout in app/ and
# tests/app/), which clang-format finds by itself.
#
#   format_check.sh [--each] --root DIR [FILE...]
#
# --root: the tree; FILE paths are taken from it. Without FILE, every C++
#   file git tracks in it (*.h, *.hpp, *.cpp, *.cc, *.inc) but the planted
#   ones of this check (tests/style/planted/), the files scripts/format.sh
#   formats.
#
# Names each file clang-format would change. The files are checked in
# batches in parallel, so that the whole tree takes seconds.
#
# Status 1 when a file would change, 0 when none would, 2 on a usage error
# or when clang-format fails otherwise. With --each every file must be one
# clang-format would change: status 1 only when each is, 0 (naming the one
# that is not) otherwise, and 0 on an error too, so that the planted-fault
# test can fail only by catching every planted file.
set -euo pipefail

each=0
root=""
files=()

usage_error()
{
    echo "format_check: $1" >&2
    exit $((each ? 0 : 2))
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --each) each=1; shift ;;
        --root) [[ $# -ge 2 ]] || usage_error "--root needs a folder"; root="$2"; shift 2 ;;
        -*) usage_error "unknown argument: $1" ;;
        *) files+=("$1"); shift ;;
    esac
done
[[ -n $root ]] || usage_error "no --root"
[[ -d $root ]] || usage_error "no such folder: $root"
cd "$root"
command -v clang-format >/dev/null || usage_error "clang-format is not installed (scripts/setup.sh installs it)"

if [[ ${#files[@]} -eq 0 ]]; then
    git rev-parse --is-inside-work-tree >/dev/null 2>&1 || usage_error "$root is not a git work tree"
    while IFS= read -r -d '' file; do files+=("$file"); done < <(git ls-files -z -- \
        '*.h' '*.hpp' '*.cpp' '*.cc' '*.inc' ':(exclude)tests/style/planted')
fi
[[ ${#files[@]} -gt 0 ]] || usage_error "no C++ files in $root"
for file in "${files[@]}"; do
    [[ -f $file ]] || usage_error "no such file: $root/$file"
done

# Each batch prints the files clang-format would change, one a line, or
# "failed: " and clang-format's own words when it fails otherwise.
read -r -d '' batch <<'SH' || true
output="$(clang-format --dry-run --Werror "$@" 2>&1)" && exit 0
changed="$(printf '%s\n' "$output" |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted \[-Wclang-format-violations\]$/\1/p' |
    sort -u)"
if [ -n "$changed" ]; then
    printf '%s\n' "$changed"
else
    printf 'failed: %s\n' "$(printf '%s\n' "$output" | head -3 | tr '\n' ' ')"
fi
SH

jobs="$(nproc 2>/dev/null || echo 2)"
[[ $jobs -le 8 ]] || jobs=8
results="$(printf '%s\0' "${files[@]}" | xargs -0 -n 32 -P "$jobs" sh -c "$batch" sh | sort -u)"

if grep -q '^failed: ' <<<"$results"; then
    grep '^failed: ' <<<"$results" >&2
    usage_error "clang-format failed"
fi
changed=()
[[ -z $results ]] || mapfile -t changed <<<"$results"
for file in "${changed[@]}"; do
    echo "format_check: clang-format would change $file"
done
echo "format_check: ${#files[@]} files, ${#changed[@]} would change"
if [[ ${#changed[@]} -gt 0 ]]; then
    echo "format_check: scripts/format.sh formats them"
fi

if [[ $each -eq 1 ]]; then
    missed=0
    for file in "${files[@]}"; do
        if ! grep -qxF -- "$file" <<<"$results"; then
            echo "format_check: nothing to change in $file"
            missed=1
        fi
    done
    [[ $missed -eq 0 ]] && exit 1
    exit 0
fi
[[ ${#changed[@]} -eq 0 ]] || exit 1
