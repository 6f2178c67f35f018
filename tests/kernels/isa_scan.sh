#!/usr/bin/env bash
# Checks compiled objects against the instruction-set class they were built
# for, so that no kernel can bring an instruction above its class into a
# processor level that lacks it.
#
#   isa_scan.sh [--each] --avx OBJ... --sse4 OBJ... --sse3 OBJ... --baseline OBJ...
#
# An argument may hold several objects separated by ';' (a CMake list).
# Instructions above the class:
#   avx       AVX2, FMA, F16C, any EVEX encoding (zmm, mask registers,
#             embedded broadcast, xmm16-31/ymm16-31)
#   sse4      any VEX or EVEX encoding, and what SSE4.2 lacks: AES-NI,
#             PCLMULQDQ, SHA, SSE4a
#   sse3      SSSE3, SSE4.1, SSE4.2, POPCNT, VEX, EVEX
#   baseline  anything above SSE2: the SSE3 instructions besides the above
# Objects of the avx, sse4 and sse3 classes must also define no weak or COMDAT
# function (the linker could keep their copy for baseline callers) and have
# no static initialisers (they would run before any processor check).
#
# Status 1 when a violation is found, 0 when none. With --each every object
# must break a rule on its own: status 1 only when each one does, 0 (naming
# the object) when one does not, and 0 on a usage error too, so that the
# planted-violation test can fail only by catching every planted violation.
set -euo pipefail

each=0
isa_class=""
classes=()
objects=()

usage_error()
{
    echo "isa_scan: $1" >&2
    exit $((each ? 0 : 2))
}

for arg in "$@"; do
    case "$arg" in
        --each) each=1 ;;
        --avx | --sse4 | --sse3 | --baseline) isa_class="${arg#--}" ;;
        *)
            [ -n "$isa_class" ] || usage_error "object before its class: $arg"
            IFS=';' read -ra listed <<<"$arg"
            for object in "${listed[@]}"; do
                [ -n "$object" ] || continue
                classes+=("$isa_class")
                objects+=("$object")
            done
            ;;
    esac
done
[ ${#objects[@]} -gt 0 ] || usage_error "no objects to scan"
command -v objdump >/dev/null && command -v nm >/dev/null || usage_error "objdump and nm (binutils) are needed"

# Prints one line per instruction above the class, from objdump -d output.
read -r -d '' instruction_rules <<'AWK' || true
function evex(ops) {
    return ops ~ /%zmm|%k[0-7]|\{1to[0-9]+\}|\{z\}|-sae\}|\{sae\}|%[xy]mm(1[6-9]|2[0-9]|3[01])([^0-9]|$)/
}
function vex(m) {
    return m ~ /^v/ && m !~ /^(verr|verw|vm[a-z]*)$/
}
function avx2(m, ops) {
    if (m ~ /^(vpbroadcast|vbroadcasti128|vperm2i128|vinserti128|vextracti128|vpmaskmov|vpsllv|vpsrlv|vpsrav|vgather|vpgather|vpblendd)/)
        return 1
    if (m ~ /^vperm(d|q|ps|pd)$/)
        return 1
    if (m ~ /^vbroadcasts[sd]$/ && ops ~ /^%xmm/)
        return 1
    if (m == "vmovntdqa" && ops ~ /%ymm/)
        return 1
    # AVX has no 256-bit integer arithmetic; these few vp* forms are AVX.
    return m ~ /^vp/ && m !~ /^(vptest|vpermilps|vpermilpd|vperm2f128)$/ && ops ~ /%ymm/
}
function fma(m) { return m ~ /^vf(n)?m(add|sub)/ }
function f16c(m) { return m ~ /^vcvt(ph2ps|ps2ph)$/ }
function sse3(m) {
    return m ~ /^(lddqu|haddp[sd]|hsubp[sd]|addsubp[sd]|movddup|movshdup|movsldup|monitor|mwait)$/ || m ~ /^fisttp/
}
function ssse3(m) {
    return m ~ /^(pshufb|phadd(w|d|sw)|phsub(w|d|sw)|pmaddubsw|pmulhrsw|psign[bwd]|pabs[bwd]|palignr)$/
}
function sse41(m, ops) {
    if (m == "pextrw" && ops ~ /\(/)
        return 1
    return m ~ /^(blendp[sd]|blendvp[sd]|pblendvb|pblendw|dpp[sd]|insertps|extractps|pextr[bdq]|pinsr[bdq]|pmuldq|pmulld|pmax(sb|sd|uw|ud)|pmin(sb|sd|uw|ud)|pmov[sz]x(bw|bd|bq|wd|wq|dq)|ptest|packusdw|pcmpeqq|round(ps|pd|ss|sd)|mpsadbw|phminposuw|movntdqa)$/
}
function beyond_sse42(m) {
    return m ~ /^(aesenc|aesenclast|aesdec|aesdeclast|aesimc|aeskeygenassist|pclmulqdq|pclmul[lh]q[lh]qdq|sha1rnds4|sha1nexte|sha1msg[12]|sha256rnds2|sha256msg[12]|extrq|insertq|movnts[sd])$/
}
function sse42(m) {
    return m ~ /^(pcmpgtq|pcmpestri|pcmpestrm|pcmpistri|pcmpistrm|popcnt)$/ || m ~ /^crc32/
}
function above(m, ops) {
    if (evex(ops))
        return "EVEX"
    if (isa_class == "avx") {
        if (fma(m)) return "FMA"
        if (f16c(m)) return "F16C"
        if (avx2(m, ops)) return "AVX2"
        return ""
    }
    if (vex(m))
        return "VEX"
    if (beyond_sse42(m))
        return "above SSE4.2"
    if (isa_class == "sse4")
        return ""
    if (ssse3(m)) return "SSSE3"
    if (sse41(m, ops)) return "SSE4.1"
    if (sse42(m)) return "SSE4.2"
    if (isa_class == "baseline" && sse3(m)) return "SSE3"
    return ""
}
/^[0-9a-f]+ <.*>:$/ {
    function_name = $2
    gsub(/^<|>:$/, "", function_name)
    next
}
/^ *[0-9a-f]+:\t/ {
    text = $0
    sub(/^ *[0-9a-f]+:\t/, "", text)
    sub(/ *#.*$/, "", text)
    n = split(text, word, /[ \t]+/)
    i = 1
    while (i < n && word[i] ~ /^(rep|repz|repnz|repe|repne|lock|data16|addr32|notrack|bnd|cs|ds|es|ss|fs|gs|rex(\.[WRXB]+)?|\{vex\}|\{vex3\}|\{evex\})$/)
        i++
    ops = ""
    for (j = i + 1; j <= n; j++)
        ops = ops word[j]
    reason = above(word[i], ops)
    if (reason != "")
        printf "%s: %s: %s: %s\n", object, function_name, reason, text
}
AWK

# Prints one line per weak or COMDAT function and per static initialiser.
scan_linkage()
{
    local object="$1"
    nm --defined-only "$object" | awk -v object="$object" '
        $2 ~ /^[Wu]$/ { printf "%s: weak or unique symbol %s\n", object, $3 }'
    objdump -h "$object" | awk -v object="$object" '
        # Constructor priorities 0-100 belong to the implementation: the
        # sanitizers register their module constructors there.
        function reserved(section) { return section ~ /^\.init_array\.[0-9]+$/ && substr(section, 13) + 0 <= 100 }
        $2 ~ /^\.text\./ && $2 !~ /^\.text\.(startup|unlikely|hot|exit)$/ { printf "%s: COMDAT or split text section %s\n", object, $2 }
        $2 ~ /^\.(init_array|preinit_array|ctors)/ && !reserved($2) { printf "%s: static initialiser (%s)\n", object, $2 }'
}

violations=0
objects_without=0
for index in "${!objects[@]}"; do
    object="${objects[$index]}"
    isa_class="${classes[$index]}"
    [ -f "$object" ] || usage_error "no such object: $object"
    found="$(objdump -d -w --no-show-raw-insn "$object" | awk -v object="$object" -v isa_class="$isa_class" "$instruction_rules")"
    if [ "$isa_class" != baseline ]; then
        linkage="$(scan_linkage "$object")"
        found="$found${found:+${linkage:+$'\n'}}$linkage"
    fi
    if [ -n "$found" ]; then
        echo "$found"
        violations=$((violations + $(printf '%s\n' "$found" | wc -l)))
    else
        objects_without=$((objects_without + 1))
        [ "$each" -eq 0 ] || echo "isa_scan: nothing found in $object ($isa_class)"
    fi
done

echo "isa_scan: ${#objects[@]} objects, $violations violations"
if [ "$each" -eq 1 ]; then
    [ "$objects_without" -eq 0 ] && exit 1
    exit 0
fi
[ "$violations" -eq 0 ] || exit 1
