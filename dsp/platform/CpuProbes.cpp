/*
 * Reads cpuid and XCR0 and answers questions about the processor from them. Most probes test one
 * bit of leaf 1 through the kLeaf1Bits table; the others combine fields, compare the vendor string
 * or check that a leaf exists before reading it. getCpuInfo gathers the results into one
 * structure. The probes take the cpuid function as a parameter, and readCpuid and readXcr0 run the
 * real instructions.
 */
#include "dsp/platform/CpuProbes.h"

#include <cpuid.h>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{
// Positions in the array that readCpuid fills; EAX is element 0.
constexpr int kEbx = 1;
constexpr int kEcx = 2;
constexpr int kEdx = 3;

// The probes that read one bit of cpuid leaf 1, in the order of kLeaf1Bits.
enum class Leaf1Probe
{
    Tsc,
    Mmx,
    Sse,
    Sse2,
    Sse3,
    Ssse3,
    Sse41,
    Sse42,
    Movbe,
};

struct Leaf1Bit
{
    Leaf1Probe probe;
    int reg;
    int bit;
};

constexpr Leaf1Bit kLeaf1Bits[] = {
    {Leaf1Probe::Tsc, kEdx, 4},    {Leaf1Probe::Mmx, kEdx, 23},   {Leaf1Probe::Sse, kEdx, 25},
    {Leaf1Probe::Sse2, kEdx, 26},  {Leaf1Probe::Sse3, kEcx, 0},   {Leaf1Probe::Ssse3, kEcx, 9},
    {Leaf1Probe::Sse41, kEcx, 19}, {Leaf1Probe::Sse42, kEcx, 20}, {Leaf1Probe::Movbe, kEcx, 22},
};

// Evaluated at compile time: a row out of step with the enum would make hasLeaf1Bit test another
// feature's bit.
constexpr bool isInProbeOrder()
{
    for (int i = 0; i < static_cast<int>(std::size(kLeaf1Bits)); ++i)
        if (static_cast<int>(kLeaf1Bits[i].probe) != i)
            return false;
    return true;
}
static_assert(isInProbeOrder(), "kLeaf1Bits is indexed by Leaf1Probe");

bool hasLeaf1Bit(const int leaf1[4], Leaf1Probe probe)
{
    const Leaf1Bit& entry = kLeaf1Bits[static_cast<int>(probe)];
    return isBitSet(leaf1[entry.reg], entry.bit);
}

bool probeLeaf1(CpuidFunction cpuid, Leaf1Probe probe)
{
    int leaf1[4];
    cpuid(leaf1, 1, 0);
    return hasLeaf1Bit(leaf1, probe);
}

// The unsigned field of count bits from bit first of a register.
int field(int reg, int first, int count)
{
    // The shift is done unsigned so that a set bit 31 does not smear into the result. count must
    // stay below 32 for the mask to be defined.
    return static_cast<int>((static_cast<std::uint32_t>(reg) >> first) & ((1u << count) - 1u));
}

// Leaf 0x80000000 answers the highest extended leaf in EAX.
constexpr int kExtendedLeaves = static_cast<int>(0x80000000u);
constexpr int kExtendedFeatures = static_cast<int>(0x80000001u);
} // namespace

void readCpuid(int out[4], int leaf, int subleaf)
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Some leaves, such as 4, choose their answer by ECX, so the subleaf is always loaded.
    __cpuid_count(static_cast<unsigned int>(leaf), static_cast<unsigned int>(subleaf), eax, ebx, ecx, edx);
    out[0] = static_cast<int>(eax);
    out[1] = static_cast<int>(ebx);
    out[2] = static_cast<int>(ecx);
    out[3] = static_cast<int>(edx);
}

// Written as an instruction rather than the _xgetbv intrinsic so that this
// file needs no instruction-set flag.
std::uint64_t readXcr0()
{
    // Precondition: cpuid reports OSXSAVE, or the instruction faults. ECX 0 selects XCR0, whose
    // halves arrive in EDX:EAX.
    std::uint32_t eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (static_cast<std::uint64_t>(edx) << 32) | eax;
}

bool hasCpuid()
{
    return true;
}

int getMaxCpuidLeaf(CpuidFunction cpuid)
{
    int regs[4];
    cpuid(regs, 0, 0);
    return regs[0];
}

bool isOsAvxEnabled(CpuidFunction cpuid, Xcr0Function xcr0)
{
    int regs[4];
    cpuid(regs, 1, 0);
    // Bit 27 is OSXSAVE and must be known before xcr0 is called; bit 28 is AVX.
    if (!isBitSet(regs[2], 27) || !isBitSet(regs[2], 28))
        return false;
    // Bits 1 and 2 say the system saves the SSE and AVX registers. XCR0 of 0x3 masks to 0x2 and
    // fails; 0x7 masks to 0x6 and passes.
    constexpr std::uint64_t kSseAndAvxState = 0x6;
    return (xcr0() & kSseAndAvxState) == kSseAndAvxState;
}

bool isGenuineIntel(CpuidFunction cpuid)
{
    int regs[4];
    cpuid(regs, 0, 0);
    char vendor[12];
    // The vendor text is spread over EBX, EDX, ECX in that order, hence registers 1, 3, 2.
    std::memcpy(vendor, &regs[1], 4);
    std::memcpy(vendor + 4, &regs[3], 4);
    std::memcpy(vendor + 8, &regs[2], 4);
    return std::memcmp(vendor, "GenuineIntel", 12) == 0;
}

bool hasTsc(CpuidFunction cpuid)
{
    return probeLeaf1(cpuid, Leaf1Probe::Tsc);
}

bool hasMmx(CpuidFunction cpuid)
{
    return probeLeaf1(cpuid, Leaf1Probe::Mmx);
}

bool hasSse(CpuidFunction cpuid)
{
    return probeLeaf1(cpuid, Leaf1Probe::Sse);
}

bool hasSse2(CpuidFunction cpuid)
{
    return probeLeaf1(cpuid, Leaf1Probe::Sse2);
}

bool hasSse3(CpuidFunction cpuid)
{
    return probeLeaf1(cpuid, Leaf1Probe::Sse3);
}

bool hasSsse3(CpuidFunction cpuid)
{
    return probeLeaf1(cpuid, Leaf1Probe::Ssse3);
}

bool hasSse41(CpuidFunction cpuid)
{
    return probeLeaf1(cpuid, Leaf1Probe::Sse41);
}

bool hasSse42(CpuidFunction cpuid)
{
    return probeLeaf1(cpuid, Leaf1Probe::Sse42);
}

bool hasMovbe(CpuidFunction cpuid)
{
    return probeLeaf1(cpuid, Leaf1Probe::Movbe);
}

bool hasHyperThreading(CpuidFunction cpuid)
{
    int leaf1[4];
    cpuid(leaf1, 1, 0);
    // The flag alone is not enough: EBX bits 16 to 23 must also give more than one logical
    // processor id.
    return isBitSet(leaf1[kEdx], 28) && field(leaf1[kEbx], 16, 8) > 1;
}

bool hasLongMode(CpuidFunction cpuid)
{
    int regs[4];
    cpuid(regs, kExtendedLeaves, 0);
    // Compared unsigned because extended leaf numbers are negative as int: an answer of 0 would
    // otherwise pass as larger than 0x80000001.
    if (static_cast<std::uint32_t>(regs[0]) < static_cast<std::uint32_t>(kExtendedFeatures))
        return false;
    cpuid(regs, kExtendedFeatures, 0);
    return isBitSet(regs[kEdx], 29);
}

int getCoresPerPackage(CpuidFunction cpuid)
{
    if (getMaxCpuidLeaf(cpuid) < 4)
        return 1;
    int regs[4];
    cpuid(regs, 4, 0);
    // The field holds the count minus one, so 3 means 4 cores.
    return field(regs[0], 26, 6) + 1;
}

void getCpuInfo(CpuInfo& info, CpuidFunction cpuid)
{
    int leaf1[4];
    cpuid(leaf1, 1, 0);
    // Stays zero when leaf 2 does not exist, so the leaf 2 fields of info read 0.
    int leaf2[4] = {};
    if (getMaxCpuidLeaf(cpuid) >= 2)
        cpuid(leaf2, 2, 0);

    // The fields are stored raw, without merging the extended parts. EAX 0x000306A9 gives family
    // 6, model 0xA, stepping 9, extended model 3 and extended family 0.
    const int eax = leaf1[0];
    info.family = field(eax, 8, 4);
    info.stepping = field(eax, 0, 4);
    info.model = field(eax, 4, 4);
    info.processorType = field(eax, 12, 2);
    info.leaf1Edx = leaf1[kEdx];
    info.leaf2Eax = leaf2[0];
    info.leaf2Edx = leaf2[kEdx];
    info.mmx = hasLeaf1Bit(leaf1, Leaf1Probe::Mmx);
    info.sse = hasLeaf1Bit(leaf1, Leaf1Probe::Sse);
    info.sse2 = hasLeaf1Bit(leaf1, Leaf1Probe::Sse2);
    info.hyperThreading = hasHyperThreading(cpuid);
    info.sse3 = hasLeaf1Bit(leaf1, Leaf1Probe::Sse3);
    info.longMode = hasLongMode(cpuid);
    info.ssse3 = hasLeaf1Bit(leaf1, Leaf1Probe::Ssse3);
    info.coresPerPackage = getCoresPerPackage(cpuid);
    info.sse41 = hasLeaf1Bit(leaf1, Leaf1Probe::Sse41);
    info.sse42 = hasLeaf1Bit(leaf1, Leaf1Probe::Sse42);
    info.extendedFamily = field(eax, 20, 8);
    info.extendedModel = field(eax, 16, 4);
    info.movbe = hasLeaf1Bit(leaf1, Leaf1Probe::Movbe);
    info.avx = isBitSet(leaf1[kEcx], 28);
    info.osxsave = isBitSet(leaf1[kEcx], 27);
}
