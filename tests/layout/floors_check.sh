#!/usr/bin/env bash
# Keeps the floors inside each library: its folders stand in a declared order,
# lowest first, and a source file includes from its own folder and those
# below it, never from one above.
#
#   floors_check.sh [--each] --root DIR (--library NAME ORDER)...
#
# --root: the tree whose libraries are checked.
# --library: NAME is the library's folder under the root, which the include
#   paths of its files start with; ORDER names its folders, lowest first,
#   separated by commas. "." is the library's root, where its public header
#   stands; a folder further down stands on the floor of the folder it lies in.
#
# Every #include "NAME/..." in a .h, .cpp, .inc, .def or .S file under
# ROOT/NAME is checked; the includes of another library are left to the
# libraries' own order (kernels.floors). A source file in a folder that ORDER
# does not name breaks the rule too, so that a new folder takes its place in
# the order first.
#
# Status 1 when a violation is found, 0 when none, 2 on a usage error. With
# --each every source file found must break a rule on its own: status 1 only
# when each one does, 0 (naming the one that does not) otherwise, and 0 on a
# usage error too, so that the planted-violation test can fail only by
# catching every planted violation.
set -euo pipefail

each=0
root=""
names=()
orders=()

usage_error()
{
    echo "floors_check: $1" >&2
    exit $((each ? 0 : 2))
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --each) each=1; shift ;;
        --root) [[ $# -ge 2 ]] || usage_error "--root needs a folder"; root="$2"; shift 2 ;;
        --library)
            [[ $# -ge 3 && -n $2 && -n $3 ]] || usage_error "--library needs a name and an order"
            names+=("$2"); orders+=("$3"); shift 3 ;;
        *) usage_error "unknown argument: $1" ;;
    esac
done
[[ -n $root ]] || usage_error "no --root"
[[ -d $root ]] || usage_error "no such folder: $root"
[[ ${#names[@]} -gt 0 ]] || usage_error "nothing to check"

# Reads the library's files (paths from the root) and prints one line per
# violation, one "nothing found in FILE" line per file without one, and last
# "files N violations N clean N".
read -r -d '' floor_rules <<'AWK' || true
BEGIN {
    count = split(order, folders, ",")
    for (i = 1; i <= count; ++i)
        rank[folders[i]] = i
    prefix = library "/"
}
# The floor of a path under the library: its first folder, or "." for a file
# in the library's root.
function floor_of(path,    rest, slash) {
    rest = substr(path, length(prefix) + 1)
    slash = index(rest, "/")
    return slash == 0 ? "." : substr(rest, 1, slash - 1)
}
function shown(floor) {
    return floor == "." ? "the root" : floor
}
function described(floor) {
    return floor == "." ? "the root" : "folder " floor
}
function violation(text) {
    print text
    broken[FILENAME] = 1
    ++violations
}
FNR == 1 {
    ++files
    seen[files] = FILENAME
    own = floor_of(FILENAME)
    declared = own in rank
    if (!declared)
        violation(FILENAME ": " described(own) " is not in the order of " library " (" order ")")
}
declared && /^[[:space:]]*#[[:space:]]*include[[:space:]]*"/ {
    included = $0
    sub(/^[^"]*"/, "", included)
    sub(/".*$/, "", included)
    if (index(included, prefix) != 1)
        next
    target = floor_of(included)
    if (!(target in rank))
        violation(FILENAME ":" FNR ": includes " included ": " described(target) " is not in the order of " library)
    else if (rank[target] > rank[own])
        violation(FILENAME ":" FNR ": includes " included ": " shown(own) " stands below " shown(target))
}
END {
    clean = 0
    for (i = 1; i <= files; ++i)
        if (!(seen[i] in broken)) {
            ++clean
            if (each)
                print "floors_check: nothing found in " seen[i]
        }
    printf "files %d violations %d clean %d\n", files, violations, clean
}
AWK

total_files=0
total_violations=0
total_clean=0
for index in "${!names[@]}"; do
    name="${names[$index]}"
    [[ -d $root/$name ]] || usage_error "no such library folder: $root/$name"
    files=()
    while IFS= read -r -d '' file; do files+=("$file"); done < <(cd "$root" &&
        find "$name" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' -o -name '*.def' -o -name '*.S' \) -print0 |
        sort -z)
    [[ ${#files[@]} -gt 0 ]] || usage_error "no sources in $root/$name"
    output="$(cd "$root" && awk -v library="$name" -v order="${orders[$index]}" -v each="$each" "$floor_rules" "${files[@]}")"
    summary="${output##*$'\n'}"
    [[ $output == *$'\n'* ]] && printf '%s\n' "${output%$'\n'*}"
    read -r _ files_count _ violations _ clean <<<"$summary"
    echo "floors_check: $name ($(tr ',' ' ' <<<"${orders[$index]}")): $files_count files, $violations violations"
    total_files=$((total_files + files_count))
    total_violations=$((total_violations + violations))
    total_clean=$((total_clean + clean))
done

echo "floors_check: $total_files files, $total_violations violations"
if [[ $each -eq 1 ]]; then
    [[ $total_clean -eq 0 ]] && exit 1
    exit 0
fi
[[ $total_violations -eq 0 ]] || exit 1
