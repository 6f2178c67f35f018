#include "dsp/platform/CpuProbes.h"

#include <cpuid.h>
#include <cstring>

void readCpuid(int out[4], int leaf, int subleaf)
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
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
    if (!isBitSet(regs[2], 27) || !isBitSet(regs[2], 28))
        return false;
    constexpr std::uint64_t kSseAndAvxState = 0x6;
    return (xcr0() & kSseAndAvxState) == kSseAndAvxState;
}

bool isGenuineIntel(CpuidFunction cpuid)
{
    int regs[4];
    cpuid(regs, 0, 0);
    char vendor[12];
    std::memcpy(vendor, &regs[1], 4);
    std::memcpy(vendor + 4, &regs[3], 4);
    std::memcpy(vendor + 8, &regs[2], 4);
    return std::memcmp(vendor, "GenuineIntel", 12) == 0;
}
