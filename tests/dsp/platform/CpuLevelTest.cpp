/*
 * Checks which CpuLevel is picked from the cpuid leaf-1 words, a feature mask, the XCR0 value and
 * a cap. The first test feeds table rows to chooseCpuLevel, with FakeCpu::xcr0 in place of xgetbv
 * so that its calls can be counted. The second runs detectCpuLevel on the real processor, so it
 * can only bound the answer. FakeCpu keeps its state in static members, which is why the row loop
 * resets it before it sets the row's XCR0.
 */
#include "dsp/platform/CpuFeatures.h"
#include "dsp/platform/CpuLevel.h"

#include "FakeCpu.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr int kSse3 = 1 << 0;
constexpr int kSse41 = 1 << 19;
constexpr int kSse42 = 1 << 20;
constexpr int kOsxsave = 1 << 27;
constexpr int kAvx = 1 << 28;
constexpr int kSse2 = 1 << 26; // EDX

constexpr int kAvxProcessorEcx = kSse3 | kSse41 | kSse42 | kOsxsave | kAvx;
constexpr std::uint64_t kAvxMask = kCpuFeatureAvx | kCpuFeatureOsAvx;

struct LevelCase
{
    const char* name;
    int ecx;
    int edx;
    std::uint64_t mask;
    // Bit 1 is the SSE state and bit 2 the AVX state, and AVX needs both: 0x7 has them, 0x3 lacks
    // bit 2 and 0x5 lacks bit 1.
    std::uint64_t xcr0;
    // 6 admits AVX, 5 SSE4, 4 SSE3 and 3 SSE2; 2 and below leave only the portable level.
    int cap;
    CpuLevel expected;
};

const LevelCase kLevelCases[] = {
    {"AVX with SSE and AVX state saved", kAvxProcessorEcx, kSse2, kAvxMask, 0x7, 6, kCpuLevelAvx},
    {"cap above 6 acts as 6", kAvxProcessorEcx, kSse2, kAvxMask, 0x7, 7, kCpuLevelAvx},
    {"AVX state not saved", kAvxProcessorEcx, kSse2, kCpuFeatureAvx, 0x3, 6, kCpuLevelSse4},
    {"SSE state not saved", kAvxProcessorEcx, kSse2, kCpuFeatureAvx, 0x5, 6, kCpuLevelSse4},
    {"mask reports neither AVX bit", kAvxProcessorEcx, kSse2, 0, 0x7, 6, kCpuLevelSse4},
    {"mask reports only the OS bit", kAvxProcessorEcx, kSse2, kCpuFeatureOsAvx, 0x7, 6, kCpuLevelAvx},
    {"OSXSAVE clear: xgetbv would fault", kAvxProcessorEcx & ~kOsxsave, kSse2, kCpuFeatureAvx, 0x7, 6, kCpuLevelSse4},
    {"cap 5 on an AVX processor", kAvxProcessorEcx, kSse2, kAvxMask, 0x7, 5, kCpuLevelSse4},
    {"cap 4 on an AVX processor", kAvxProcessorEcx, kSse2, kAvxMask, 0x7, 4, kCpuLevelSse3},
    {"cap 3 on an AVX processor", kAvxProcessorEcx, kSse2, kAvxMask, 0x7, 3, kCpuLevelSse2},
    {"cap 2", kAvxProcessorEcx, kSse2, kAvxMask, 0x7, 2, kCpuLevelPortable},
    {"cap 1", kAvxProcessorEcx, kSse2, kAvxMask, 0x7, 1, kCpuLevelPortable},
    {"cap 0", kAvxProcessorEcx, kSse2, kAvxMask, 0x7, 0, kCpuLevelPortable},
    {"SSE4.1 without SSE4.2", kSse3 | kSse41, kSse2, 0, 0, 6, kCpuLevelSse3},
    {"SSE4.2 alone decides level 5", kSse42, 0, 0, 0, 6, kCpuLevelSse4},
    {"SSE2 only", 0, kSse2, 0, 0, 6, kCpuLevelSse2},
    {"SSE3 without SSE2", kSse3, 0, 0, 0, 6, kCpuLevelSse3},
    {"nothing", 0, 0, 0, 0, 6, kCpuLevelPortable},
    {"AVX state saved but no AVX", kAvxProcessorEcx & ~kAvx, kSse2, kCpuFeatureOsAvx, 0x7, 6, kCpuLevelSse4},
};
} // namespace

TEST(CpuLevel, ChoosesTheHighestSupportedLevelNotAboveTheCap)
{
    for (const LevelCase& c : kLevelCases)
    {
        // Zeroes the call count too, so that the check for no xgetbv call below sees this row
        // alone.
        FakeCpu::reset();
        FakeCpu::xcr0Value = c.xcr0;
        EXPECT_EQ(chooseCpuLevel(c.ecx, c.edx, c.mask, FakeCpu::xcr0, c.cap), c.expected) << c.name;
        // xgetbv faults on a processor whose operating system has not set OSXSAVE.
        if ((c.ecx & kOsxsave) == 0)
        {
            EXPECT_EQ(FakeCpu::xcr0Calls, 0) << c.name;
        }
    }
}

TEST(CpuLevel, ThisProcessorGetsALevelItCanRun)
{
    const CpuLevel level = detectCpuLevel(6);
    EXPECT_TRUE(level == kCpuLevelPortable || (level >= kCpuLevelSse2 && level <= kCpuLevelAvx)) << level;
    EXPECT_EQ(detectCpuLevel(2), kCpuLevelPortable);
    // At most, not equal: a processor without SSE3 gets a lower level.
    EXPECT_LE(detectCpuLevel(4), kCpuLevelSse3);
}
