#!/usr/bin/env bash
# Keeps the library floors: dsp_platform (dsp/platform/) below kernels_common
# (kernels/common/) below what the sets build from shared sources (the bodies
# of kernels/shared/ and kernels/sse/, the family lists of kernels/lists/,
# the vector layers of kernels/vec/) below the kernel
# sets (kernels/avx/, kernels/sse4/, kernels/sse3/, none of which reaches
# another), below the kernel library's dispatch level (kernels/dispatch/,
# which may reach every set), below everything else.
#
#   floors_check.sh [--each] [--sources ROOT]... [--links SET LIBRARIES]...
#                   [--dispatch-links LIBRARIES]... [--library SET ARCHIVE]...
#
# --sources: every #include "..." in ROOT/dsp/platform/ and ROOT/kernels/ must
#   name a file of the same floor or one below it; a set's file may include
#   its own set's files but no other set's.
# --links: LIBRARIES (a CMake list) are what the set's library links; they may
#   hold dsp_platform, kernels_common and the set's own parts, nothing else.
# --dispatch-links: LIBRARIES are what kernels_dispatch links; they may hold
#   dsp_platform, kernels_common, the three sets and its own parts.
# --library: the set's archive may need no symbol of another set (a name
#   ending in another set's suffix) nor of the dispatch level (a name ending
#   in _gen or Dispatch, its level index or its table).
#
# Status 1 when a violation is found, 0 when none. With --each every source
# file, link list and archive given must break a rule on its own: status 1
# only when each one does, 0 (naming the one that does not) otherwise, and 0
# on a usage error too, so that the planted-violation test can fail only by
# catching every planted violation.
set -euo pipefail

sets=(avx sse4 sse3)
each=0
roots=()
link_sets=()
link_lists=()
dispatch_link_lists=()
library_sets=()
library_paths=()

usage_error()
{
    echo "floors_check: $1" >&2
    exit $((each ? 0 : 2))
}

is_set()
{
    local s
    for s in "${sets[@]}"; do [[ $1 == "$s" ]] && return 0; done
    return 1
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --each) each=1; shift ;;
        --sources) [[ $# -ge 2 ]] || usage_error "--sources needs a folder"; roots+=("$2"); shift 2 ;;
        --links)
            [[ $# -ge 3 ]] && is_set "$2" || usage_error "--links needs a set and a list"
            link_sets+=("$2"); link_lists+=("$3"); shift 3 ;;
        --dispatch-links)
            [[ $# -ge 2 ]] || usage_error "--dispatch-links needs a list"
            dispatch_link_lists+=("$2"); shift 2 ;;
        --library)
            [[ $# -ge 3 ]] && is_set "$2" || usage_error "--library needs a set and an archive"
            library_sets+=("$2"); library_paths+=("$3"); shift 3 ;;
        *) usage_error "unknown argument: $1" ;;
    esac
done
[[ ${#roots[@]} -gt 0 || ${#link_sets[@]} -gt 0 || ${#dispatch_link_lists[@]} -gt 0 || ${#library_sets[@]} -gt 0 ]] ||
    usage_error "nothing to check"

# Prints one line per include against the order, from "FILE:LINE:INCLUDED"
# lines; a floor is platform, common, shared, set:<name>, dispatch or above
# (anything else).
read -r -d '' include_rules <<'AWK' || true
function floor_of(path,    parts) {
    if (path ~ /^dsp\/platform\//) return "platform"
    if (path ~ /^kernels\/common\//) return "common"
    if (path ~ /^kernels\/(shared|sse|lists|vec)\//) return "shared"
    if (path ~ /^kernels\/(avx|sse4|sse3)\//) { split(path, parts, "/"); return "set:" parts[2] }
    if (path ~ /^kernels\/dispatch\//) return "dispatch"
    return "above"
}
function allowed(floor, target) {
    if (floor == "platform") return target == "platform"
    if (floor == "common") return target == "platform" || target == "common"
    if (floor == "shared") return target == "platform" || target == "common" || target == "shared"
    if (floor ~ /^set:/) return target == "platform" || target == "common" || target == "shared" || target == floor
    if (floor == "dispatch") return target != "above"
    return 1
}
{
    file = $1; line = $2; included = $3
    floor = floor_of(file); target = floor_of(included)
    if (!allowed(floor, target))
        printf "%s:%s: includes %s: %s may not reach %s\n", file, line, included, floor, target
}
AWK

violations=0
items=0
items_without=0

# Counts one checked item; $1 is its name, $2 what it broke (empty if none).
report()
{
    items=$((items + 1))
    if [[ -n $2 ]]; then
        printf '%s\n' "$2"
        violations=$((violations + $(printf '%s\n' "$2" | wc -l)))
    else
        items_without=$((items_without + 1))
        [[ $each -eq 0 ]] || echo "floors_check: nothing found in $1"
    fi
}

for root in "${roots[@]}"; do
    [[ -d $root ]] || usage_error "no such folder: $root"
    while IFS= read -r -d '' file; do
        relative="${file#"$root"/}"
        found="$(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
            sed -E "s|^([0-9]+):[^\"]*\"([^\"]+)\".*|$relative:\1:\2|" | awk -F: "$include_rules" || true)"
        report "$relative" "$found"
    done < <(find "$root/dsp/platform" "$root/kernels" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 2>/dev/null | sort -z)
done

for index in "${!link_sets[@]}"; do
    set_name="${link_sets[$index]}"
    found=""
    IFS=';,' read -ra linked <<<"${link_lists[$index]}"
    for library in "${linked[@]}"; do
        case "$library" in
            "" | dsp_platform | kernels_common | "kernels_${set_name}" | "kernels_${set_name}_"*) ;;
            *) found+="${found:+$'\n'}kernels_$set_name links $library" ;;
        esac
    done
    report "links of kernels_$set_name" "$found"
done

for list in "${dispatch_link_lists[@]}"; do
    found=""
    IFS=';,' read -ra linked <<<"$list"
    for library in "${linked[@]}"; do
        case "$library" in
            "" | dsp_platform | kernels_common | kernels_avx | kernels_sse4 | kernels_sse3 | kernels_dispatch_*) ;;
            *) found+="${found:+$'\n'}kernels_dispatch links $library" ;;
        esac
    done
    report "links of kernels_dispatch" "$found"
done

for index in "${!library_sets[@]}"; do
    set_name="${library_sets[$index]}"
    archive="${library_paths[$index]}"
    [[ -f $archive ]] || usage_error "no such archive: $archive"
    others=()
    for s in "${sets[@]}"; do [[ $s == "$set_name" ]] || others+=("_$s"); done
    pattern="(($(IFS='|'; echo "${others[*]}")|_gen|Dispatch)\$|^(dispatchLevelIndex|levelDispatchTable)\$)"
    found="$(nm -C --undefined-only "$archive" 2>/dev/null | awk '$1 == "U" { sub(/\(.*$/, "", $2); print $2 }' | grep -E "$pattern" | sort -u |
        sed "s|^|$archive ($set_name) needs |" || true)"
    report "$archive" "$found"
done

echo "floors_check: $items items, $violations violations"
if [[ $each -eq 1 ]]; then
    [[ $items_without -eq 0 ]] && exit 1
    exit 0
fi
[[ $violations -eq 0 ]] || exit 1
