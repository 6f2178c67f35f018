#pragma once

#include "dsp/platform/CpuProbes.h"

#include <cstdint>

// Bits of the processor feature mask (cpuid leaf 1 unless stated).
enum CpuFeature : std::uint64_t
{
    kCpuFeatureMmx = 1ull << 0,        // EDX bit 23
    kCpuFeatureSse = 1ull << 1,        // EDX bit 25
    kCpuFeatureSse2 = 1ull << 2,       // EDX bit 26
    kCpuFeatureSse3 = 1ull << 3,       // ECX bit 0
    kCpuFeatureSsse3 = 1ull << 4,      // ECX bit 9
    kCpuFeatureMovbe = 1ull << 5,      // ECX bit 22
    kCpuFeatureSse41 = 1ull << 6,      // ECX bit 19
    kCpuFeatureSse42 = 1ull << 7,      // ECX bit 20
    kCpuFeatureAvx = 1ull << 8,        // ECX bit 28
    kCpuFeatureOsAvx = 1ull << 9,      // isOsAvxEnabled
    kCpuFeatureAes = 1ull << 10,       // ECX bit 25
    kCpuFeaturePclmulqdq = 1ull << 11, // ECX bit 1
    kCpuFeatureFamilyB = 1ull << 12,   // family 0xB only: leaf 0x20000001 EDX bit 1
    kCpuFeatureRdrand = 1ull << 13,    // ECX bit 30
    kCpuFeatureF16c = 1ull << 14,      // ECX bit 29
};

// "getinfoa" read as a little-endian 64-bit value: in *mask on entry to
// getCpuFeatures it selects the leaf and subleaf that info returns.
constexpr std::uint64_t kCpuInfoTag = 0x616F666E69746567ull;

// The feature mask of the processor that cpuid and xcr0 describe.
std::uint64_t computeCpuFeatureMask(CpuidFunction cpuid, Xcr0Function xcr0);

// Stores this processor's feature mask (worked out once) and returns 1; 0
// without cpuid, with *out not written.
int buildCpuFeatureMask(std::uint64_t* out);

// Stores the feature mask in *mask. When info is not null it receives EAX,
// EBX, ECX, EDX of cpuid leaf info[0], subleaf info[2] if *mask held
// kCpuInfoTag on entry, else of leaf 1. Returns kCpuQuerySuccess,
// kCpuQueryNullPointer for a null mask, kCpuQueryNoCpuid without cpuid
// (nothing written).
int getCpuFeatures(std::uint64_t* mask, int info[4]);
