#!/usr/bin/env bash
# Keeps the documents true to the tree: every repository path and every
# `scripts/` command they name exists, and every option they give a program
# is one its --help lists.
#
#   readme_paths.sh [--each] --root ROOT [--help-of PROGRAM BINARY] DOC...
#
# Paths are the words of the inline code spans and of the ```sh blocks that
# hold a slash, read from ROOT: a folder, a file, or a file's stem (`app/Main`
# for app/Main.h and app/Main.cpp). Words that cannot be a path of the tree
# are left alone: build outputs (build/...), absolute paths, words with
# placeholders (<set>, FILE, *, $VAR) or options, and single names, which
# the prose places in a folder it names nearby. A word starting with
# scripts/ or .ci/ is a command: it must be an executable file.
#
# --help-of: inside a section whose heading names `PROGRAM` (down to the next
# heading of its level or above), every --option of a code span that starts
# with PROGRAM or with an option must appear in BINARY --help.
#
# Status 1 when a document names something missing, 0 when none does. With
# --each every document must name something missing on its own: status 1
# only when each one does, 0 (naming the one that does not) otherwise, and 0
# on a usage error too, so that the planted-document test can fail only by
# catching every planted fault.
set -euo pipefail

each=0
root=
program=
binary=
docs=()

usage_error()
{
    echo "readme_paths: $1" >&2
    exit $((each ? 0 : 2))
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --each) each=1; shift ;;
        --root) [[ $# -ge 2 ]] || usage_error "--root needs a folder"; root="$2"; shift 2 ;;
        --help-of)
            [[ $# -ge 3 ]] || usage_error "--help-of needs a program name and its binary"
            program="$2"; binary="$3"; shift 3 ;;
        -*) usage_error "unknown argument: $1" ;;
        *) docs+=("$1"); shift ;;
    esac
done
[[ -n $root && -d $root ]] || usage_error "--root needs an existing folder"
[[ ${#docs[@]} -gt 0 ]] || usage_error "no document to check"

help_text=
if [[ -n $program ]]; then
    help_text="$("$binary" --help)" || usage_error "$binary --help failed"
fi

# Prints one line per code span, "SCOPE<TAB>SPAN", SCOPE 1 inside a section
# whose heading names `PROGRAM`. A span may run over a line break; the lines
# of a ```sh block are spans of their own, without their comments.
spans_of()
{
    awk -v program="$program" '
        function flush(    rest, start, stop)
        {
            rest = text
            while ((start = index(rest, "`")) > 0) {
                rest = substr(rest, start + 1)
                stop = index(rest, "`")
                if (stop == 0)
                    break
                print scope "\t" substr(rest, 1, stop - 1)
                rest = substr(rest, stop + 1)
            }
            text = ""
        }
        BEGIN { scope = 0; level = 0; fence = 0 }
        /^[ \t]*```/ {
            flush()
            if (!fence) {
                lang = $0
                sub(/^[ \t]*```[ \t]*/, "", lang)
                fence = 1
            } else {
                fence = 0
            }
            next
        }
        fence {
            if (lang == "sh") {
                line = $0
                sub(/(^|[ \t])#.*$/, "", line)
                print scope "\t" line
            }
            next
        }
        /^#+ / {
            flush()
            match($0, /^#+/)
            if (scope && RLENGTH <= level)
                scope = 0
            if (program != "" && index($0, "`" program "`") > 0) {
                scope = 1
                level = RLENGTH
            }
            text = $0
            flush()
            next
        }
        /^[ \t]*$/ { flush(); next }
        { text = text " " $0 }
        END { flush() }
    ' "$1"
}

# Whether WORD can be a path of the tree (see the head of this file).
placeholder_pattern='[<>*{}$=|~]'
is_tree_path()
{
    local word="$1" component
    [[ $word == */* ]] || return 1
    [[ $word == /* || $word == build/* || $word == -* || $word == *://* ]] && return 1
    [[ $word =~ $placeholder_pattern || $word == *...* ]] && return 1
    local trimmed="${word%/}"
    [[ $trimmed == */* ]] || return 1
    IFS=/ read -r -a components <<<"$trimmed"
    for component in "${components[@]}"; do
        [[ -n $component && ! $component =~ ^[A-Z][A-Z0-9_]*$ ]] || return 1
    done
    return 0
}

# Whether ROOT holds PATH as a folder, a file or a file's stem.
exists_in_tree()
{
    local path="$root/$1"
    [[ -e $path ]] && return 0
    [[ $1 == */ ]] && return 1
    compgen -G "$path.*" >/dev/null
}

has_option()
{
    grep -Eq -- "(^|[ ,])$1([ =]|\$)" <<<"$help_text"
}

total_problems=0
clean_docs=()
checked_paths=0
checked_commands=0
checked_options=0
for doc in "${docs[@]}"; do
    [[ -r $doc ]] || usage_error "cannot read $doc"
    problems=0
    while IFS=$'\t' read -r scope span; do
        read -r -a words <<<"$span"
        first="${words[0]:-}"
        for word in "${words[@]}"; do
            # Quotes and the punctuation of the sentence around a word.
            word="${word#[\"\'(]}"
            while [[ $word =~ [\"\'\),\;:.]$ ]]; do
                word="${word%?}"
            done
            [[ -n $word ]] || continue

            # Options of the program: in spans that run it or start with an
            # option, not in other commands quoted in its section.
            if [[ $scope == 1 && $word == --[a-z]* && ($first == "$program" || $first == --*) ]]; then
                checked_options=$((checked_options + 1))
                if ! has_option "$word"; then
                    echo "$doc: $word is not an option of $program (its --help does not list it)"
                    problems=$((problems + 1))
                fi
                continue
            fi

            is_tree_path "$word" || continue
            if [[ $word == scripts/* || $word == .ci/* ]]; then
                checked_commands=$((checked_commands + 1))
                if [[ ! -f $root/$word || ! -x $root/$word ]]; then
                    echo "$doc: the command $word is not an executable file of the tree"
                    problems=$((problems + 1))
                fi
            else
                checked_paths=$((checked_paths + 1))
                if ! exists_in_tree "$word"; then
                    echo "$doc: $word is not in the tree"
                    problems=$((problems + 1))
                fi
            fi
        done
    done < <(spans_of "$doc")
    [[ $problems -gt 0 ]] || clean_docs+=("$doc")
    total_problems=$((total_problems + problems))
done

echo "$checked_paths paths, $checked_commands commands, $checked_options options checked in ${#docs[@]} documents"
if [[ $each == 1 ]]; then
    if [[ ${#clean_docs[@]} -gt 0 ]]; then
        echo "no fault found in: ${clean_docs[*]}"
        exit 0
    fi
    exit 1
fi
exit $((total_problems > 0))
