// The SSE3 set's split phase in baseline code: the fixed values of the
// special cases, the decided angles of subnormal real parts and of ratios
// beyond the float range, within the phase bound of atan2 elsewhere, bit
// for bit as the set's own split phase kernel at every count and offset,
// only its count of results written, and the MXCSR flags it clears.

#include "kernels/sse3/Kernels.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace phase_split_sse3_baseline_test
{
constexpr float kInf = std::numeric_limits<float>::infinity();

class PhaseSplitSse3Baseline : public KernelTest
{
};

struct SplitResult
{
    std::vector<float> angles;
    bool guardsIntact;
};

SplitResult runBaseline(const std::vector<float>& re, const std::vector<float>& im, std::size_t offset)
{
    const std::size_t n = re.size();
    GuardedBuffer pRe(4 * n, offset, GuardSide::after, 16);
    GuardedBuffer pIm(4 * n, (offset + 4) % 16, GuardSide::after, 16);
    GuardedBuffer dst(4 * n, (offset + 8) % 16, GuardSide::after, 16);
    pRe.assign(re);
    pIm.assign(im);
    dst.fill(0x5C);
    computePhaseSplit_sse3(pRe.as<float>(), pIm.as<float>(), dst.as<float>(), static_cast<int>(n));
    return {dst.values<float>(), static_cast<bool>(dst.guardsIntact())};
}

TEST_F(PhaseSplitSse3Baseline, SpecialCasesGiveTheirFixedValues)
{
    struct Case
    {
        float re, im;
        std::uint32_t expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.0f, 0.0f, 0x00000000u},   {0.0f, 5.0f, 0x3FC90FDBu},  {0.0f, -5.0f, 0xBFC90FDBu}, {-1.0f, 0.0f, 0x40490FDBu},
        {-1.0f, -0.0f, 0xC0490FDBu}, {kInf, -1.0f, 0x00000000u}, {-kInf, kInf, 0x4016CBE4u}, {kInf, -kInf, 0xBF490FDBu},
        {-kInf, -2.0f, 0xC0490FDBu}, {3.0f, kInf, 0x3FC90FDBu},  {-nan, 1.0f, 0x7FC00000u},  {1.0f, -nan, 0x7FC00000u},
        {-0.0f, -0.0f, 0x00000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "(" << c.re << ", " << c.im << ")");
        // Alone, and in a group of four beside a zero and an infinite real
        // part.
        EXPECT_EQ(floatBits(runBaseline({c.re}, {c.im}, 0).angles[0]), c.expected);
        const SplitResult group = runBaseline({0.0f, c.re, kInf, 2.0f}, {1.0f, c.im, 1.0f, 2.0f}, 4);
        EXPECT_EQ(floatBits(group.angles[1]), c.expected);
        EXPECT_EQ(floatBits(group.angles[0]), 0x3FC90FDBu);
        EXPECT_EQ(floatBits(group.angles[2]), 0x00000000u);
    }
}

TEST_F(PhaseSplitSse3Baseline, SubnormalRealPartsAndHugeRatiosGiveTheirAngles)
{
    // Where the estimate of 1/x would be infinite, or the ratio is, the
    // group divides exactly: the angle, not a NaN.
    const std::vector<float> re = {1e-40f, 1e-10f, -1e-40f, 1e-10f};
    const std::vector<float> im = {1.0f, 1e30f, -1.0f, 1e-10f};
    const SplitResult r = runBaseline(re, im, 0);
    for (std::size_t i = 0; i < re.size(); ++i)
    {
        const float reference = static_cast<float>(std::atan2(static_cast<long double>(im[i]), re[i]));
        EXPECT_LE(ulpDistance(r.angles[i], reference), 4) << "element " << i << ": " << r.angles[i];
    }
}

TEST_F(PhaseSplitSse3Baseline, EqualsTheSetsSplitPhaseKernelAndWritesOnlyItsCount)
{
    if (!sse3Available())
        GTEST_SKIP() << "this processor does not run the SSE3 level";
    std::mt19937 rng(1697);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    std::uniform_int_distribution<int> kind(0, 15);
    const float specials[] = {0.0f, -0.0f, kInf, -kInf, std::numeric_limits<float>::quiet_NaN(), 1e-40f, 1e37f};
    for (int n = 1; n <= 23; ++n)
        for (std::size_t offset = 0; offset < 16; offset += 4)
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << " offset " << offset);
            std::vector<float> re(static_cast<std::size_t>(n));
            std::vector<float> im(re.size());
            for (std::size_t i = 0; i < re.size(); ++i)
            {
                const int k = kind(rng);
                re[i] = k < 7 ? specials[k] : value(rng);
                im[i] = k == 7 ? kInf : value(rng);
            }
            std::vector<float> expected(re.size());
            computePhaseSplitKernel_sse3(re.data(), im.data(), expected.data(), n);
            const SplitResult got = runBaseline(re, im, offset);
            EXPECT_TRUE(got.guardsIntact);
            for (std::size_t i = 0; i < re.size(); ++i)
            {
                ASSERT_EQ(floatBits(got.angles[i]), floatBits(expected[i])) << "element " << i;
                if (!std::isnan(re[i]) && !std::isnan(im[i]))
                {
                    const float reference = static_cast<float>(std::atan2(static_cast<long double>(im[i]), re[i]));
                    ASSERT_LE(std::fabs(got.angles[i] - reference), 2e-6f) << "element " << i;
                }
            }
        }
}

TEST_F(PhaseSplitSse3Baseline, ClearsTheInvalidAndUnderflowFlagsOnly)
{
    // Raised before the call, with the padding and a NaN raising them
    // meanwhile: cleared; the others and the control bits stay.
    const unsigned before = kDefaultMxcsr | 0x3Fu | 0x6000u;
    setMxcsr(before);
    const std::vector<float> re = {std::numeric_limits<float>::signaling_NaN(), 1e-40f, 3.0f};
    const std::vector<float> im = {1.0f, 1.0f, 4.0f};
    runBaseline(re, im, 0);
    const unsigned after = mxcsr();
    setMxcsr(kDefaultMxcsr);
    EXPECT_EQ(after, before & ~0x11u) << std::hex << after;
}
} // namespace phase_split_sse3_baseline_test
