/*
 * Checks how cpuid and XCR0 bits become the feature mask, first with fake registers and then on
 * the real processor. The table test resets FakeCpu for each case, because its registers and call
 * counter are static. The later tests call getCpuFeatures, whose mask and info arguments carry the
 * request in and the answer out, and compare it with direct cpuid reads.
 */
#include "dsp/platform/CpuFeatures.h"

#include "FakeCpu.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// The family sits in bits 8 to 11 of leaf 1's EAX.
constexpr int kFamilyB = 0xB << 8;
constexpr int kFamily6 = 0x6 << 8;

struct MaskCase
{
    const char* name;
    int eax;
    int ecx;
    int edx;
    std::uint64_t xcr0;
    int familyBEdx; // leaf 0x20000001
    std::uint64_t expected;
};

// kCpuFeatureOsAvx needs OSXSAVE, AVX and both bits 1 and 2 of XCR0: 0x6 has the two, 0x3 lacks
// bit 2 and leaves only kCpuFeatureAvx.
const MaskCase kMaskCases[] = {
    {"EDX features", kFamily6, 0, (1 << 23) | (1 << 25) | (1 << 26), 0, 0,
     kCpuFeatureMmx | kCpuFeatureSse | kCpuFeatureSse2},
    {"ECX features without OSXSAVE", kFamily6,
     (1 << 0) | (1 << 1) | (1 << 9) | (1 << 19) | (1 << 20) | (1 << 22) | (1 << 25) | (1 << 28) | (1 << 29) | (1 << 30),
     0, 0x7, 0,
     kCpuFeatureSse3 | kCpuFeaturePclmulqdq | kCpuFeatureSsse3 | kCpuFeatureSse41 | kCpuFeatureSse42 |
         kCpuFeatureMovbe | kCpuFeatureAes | kCpuFeatureAvx | kCpuFeatureF16c | kCpuFeatureRdrand},
    {"AVX with the state saved", kFamily6, (1 << 27) | (1 << 28), 0, 0x6, 0, kCpuFeatureAvx | kCpuFeatureOsAvx},
    {"AVX without the AVX state", kFamily6, (1 << 27) | (1 << 28), 0, 0x3, 0, kCpuFeatureAvx},
    {"OSXSAVE without AVX", kFamily6, 1 << 27, 0, 0x7, 0, 0},
    {"family 0xB extension", kFamilyB, 0, 0, 0, 1 << 1, kCpuFeatureFamilyB},
    {"extension leaf ignored in other families", kFamily6, 0, 0, 0, 1 << 1, 0},
    {"family 0xB without the extension bit", kFamilyB, 0, 0, 0, 1 << 0, 0},
};
} // namespace

TEST(CpuFeatures, MaskBitsFollowTheirCpuidSources)
{
    for (const MaskCase& c : kMaskCases)
    {
        FakeCpu::reset();
        FakeCpu::set(1, 0, {c.eax, 0, c.ecx, c.edx});
        FakeCpu::set(0x20000001, 0, {0, 0, 0, c.familyBEdx});
        FakeCpu::xcr0Value = c.xcr0;
        EXPECT_EQ(computeCpuFeatureMask(FakeCpu::cpuid, FakeCpu::xcr0), c.expected) << c.name;
        // Without OSXSAVE, bit 27, reading XCR0 is an illegal instruction, so the reader must not
        // even be called.
        if ((c.ecx & (1 << 27)) == 0)
        {
            EXPECT_EQ(FakeCpu::xcr0Calls, 0) << c.name;
        }
    }
}

TEST(CpuFeatures, InfoTagSelectsLeafAndSubleaf)
{
    std::uint64_t mask = kCpuInfoTag;
    // Leaf and subleaf go in where cpuid takes them, EAX and ECX: elements 0 and 2 ask for leaf 4,
    // subleaf 1. The -1 entries only have to be overwritten.
    int info[4] = {4, -1, 1, -1};
    ASSERT_EQ(getCpuFeatures(&mask, info), kCpuQuerySuccess);

    int expected[4];
    readCpuid(expected, 4, 1);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(info[r], expected[r]) << r;
    EXPECT_EQ(mask, computeCpuFeatureMask(readCpuid, readXcr0));
}

TEST(CpuFeatures, WithoutTheTagInfoIsLeafOne)
{
    std::uint64_t mask = 0;
    // The same request as with the tag, so leaf 1 in the answer shows that it was ignored.
    int info[4] = {4, -1, 1, -1};
    ASSERT_EQ(getCpuFeatures(&mask, info), kCpuQuerySuccess);

    // EBX holds the APIC id of whichever core ran cpuid, so it is not compared.
    int expected[4];
    readCpuid(expected, 1, 0);
    EXPECT_EQ(info[0], expected[0]);
    EXPECT_EQ(info[2], expected[2]);
    EXPECT_EQ(info[3], expected[3]);

    std::uint64_t cached = 0;
    ASSERT_EQ(buildCpuFeatureMask(&cached), 1);
    EXPECT_EQ(mask, cached);
    // A null info is allowed, unlike a null mask.
    EXPECT_EQ(getCpuFeatures(&mask, nullptr), kCpuQuerySuccess);
    EXPECT_EQ(mask, cached);
}

TEST(CpuFeatures, NullMaskIsRefusedAndNothingWritten)
{
    int info[4] = {7, 7, 7, 7};
    EXPECT_EQ(getCpuFeatures(nullptr, info), kCpuQueryNullPointer);
    for (int r : info)
        EXPECT_EQ(r, 7);
}
