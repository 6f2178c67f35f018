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

// Leaf-1 feature bits: EDX bits 4 (time-stamp counter), 23 (MMX), 25 (SSE),
// 26 (SSE2); ECX bits 0 (SSE3), 9 (SSSE3), 19 (SSE4.1), 20 (SSE4.2),
// 22 (MOVBE).
bool hasTsc(CpuidFunction cpuid = readCpuid);
bool hasMmx(CpuidFunction cpuid = readCpuid);
bool hasSse(CpuidFunction cpuid = readCpuid);
bool hasSse2(CpuidFunction cpuid = readCpuid);
bool hasSse3(CpuidFunction cpuid = readCpuid);
bool hasSsse3(CpuidFunction cpuid = readCpuid);
bool hasSse41(CpuidFunction cpuid = readCpuid);
bool hasSse42(CpuidFunction cpuid = readCpuid);
bool hasMovbe(CpuidFunction cpuid = readCpuid);

// True when leaf 1 reports hyper-threading (EDX bit 28) and more than one
// logical processor per package (EBX bits 16-23).
bool hasHyperThreading(CpuidFunction cpuid = readCpuid);

// Leaf 0x80000001 EDX bit 29; false when the processor has no such leaf
// (leaf 0x80000000 EAX below 0x80000001).
bool hasLongMode(CpuidFunction cpuid = readCpuid);

// Leaf 4 subleaf 0 EAX bits 26-31 plus one (1 to 64) when the highest
// standard leaf is at least 4, else 1.
int getCoresPerPackage(CpuidFunction cpuid = readCpuid);

// The processor's identity and features, 32 bits each in this order. The
// identity fields are the leaf-1 EAX fields as they stand (family bits 8-11,
// stepping 0-3, model 4-7, type 12-13, extended family 20-27, extended model
// 16-19), not combined into a display family or model. The leaf-2 words are 0
// on a processor without leaf 2. The flags are 0 or 1; avx and osxsave are
// cpuid's own bits (leaf 1 ECX bits 28 and 27): whether the operating system
// saves the AVX state is isOsAvxEnabled's question.
struct CpuInfo
{
    std::int32_t family;
    std::int32_t stepping;
    std::int32_t model;
    std::int32_t processorType;
    std::int32_t leaf1Edx;
    std::int32_t leaf2Eax;
    std::int32_t leaf2Edx;
    std::int32_t mmx;
    std::int32_t sse;
    std::int32_t sse2;
    std::int32_t hyperThreading;
    std::int32_t sse3;
    std::int32_t longMode;
    std::int32_t ssse3;
    std::int32_t coresPerPackage;
    std::int32_t sse41;
    std::int32_t sse42;
    std::int32_t extendedFamily;
    std::int32_t extendedModel;
    std::int32_t movbe;
    std::int32_t avx;
    std::int32_t osxsave;
};

// Fills info for the processor that cpuid describes.
void getCpuInfo(CpuInfo& info, CpuidFunction cpuid = readCpuid);
