#pragma once

#include <cstdint>

// Where a processor query takes its registers from: the hardware by default,
// or fixed values (a processor other than the one running).
using CpuidFunction = void (*)(int out[4], int leaf, int subleaf);
using Xcr0Function = std::uint64_t (*)();

// Answers of the processor queries that report a status.
enum CpuQueryStatus : int
{
    kCpuQuerySuccess = 0,
    kCpuQueryNoCpuid = 36,
    kCpuQueryNothingFound = 37,
    kCpuQueryNullPointer = -8,
};

inline bool isBitSet(int reg, int bit)
{
    return ((static_cast<std::uint32_t>(reg) >> bit) & 1u) != 0;
}

// Executes cpuid and stores EAX, EBX, ECX, EDX.
void readCpuid(int out[4], int leaf, int subleaf);

// XCR0 through xgetbv. The instruction faults unless cpuid reports OSXSAVE
// (leaf 1 ECX bit 27), so every caller tests that bit first.
std::uint64_t readXcr0();

// Every x86-64 processor has cpuid.
bool hasCpuid();

// The highest standard cpuid leaf (leaf 0 EAX).
int getMaxCpuidLeaf(CpuidFunction cpuid = readCpuid);

// True when cpuid reports AVX and OSXSAVE (leaf 1 ECX bits 28 and 27) and the
// operating system saves the SSE and AVX state (XCR0 bits 1 and 2). XCR0 is
// read only once both cpuid bits were seen.
bool isOsAvxEnabled(CpuidFunction cpuid = readCpuid, Xcr0Function xcr0 = readXcr0);

// True when the leaf-0 vendor registers EBX, EDX, ECX spell "GenuineIntel".
bool isGenuineIntel(CpuidFunction cpuid = readCpuid);
