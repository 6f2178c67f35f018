#include "beats/onsets/HopPeak.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace hopPeakTest
{
namespace
{
// The peak sample by sample: the index moves whenever a magnitude exceeds
// the peak so far.
HopPeak sampleBySamplePeak(const std::vector<float>& x)
{
    HopPeak p{0.0f, 0};
    for (int i = 0; i < static_cast<int>(x.size()); ++i)
    {
        const float a = std::fabs(x[i]);
        if (a > p.peak)
            p = {a, i};
    }
    return p;
}

void expectSamePeak(const std::vector<float>& x)
{
    const HopPeak expected = sampleBySamplePeak(x);
    const HopPeak found = findHopPeak(x.data(), static_cast<int>(x.size()));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(found.peak), std::bit_cast<std::uint32_t>(expected.peak));
    EXPECT_EQ(found.index, expected.index);
}
} // namespace

TEST(HopPeak, EqualsTheSampleBySamplePeakOnRandomHops)
{
    // Hop lengths of the tracker's rates and lengths that leave a rest.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (int count : {1, 3, 4, 5, 64, 128, 255, 256, 512})
    {
        for (int round = 0; round < 20; ++round)
        {
            std::vector<float> x(count);
            for (float& v : x)
                v = sample(rng);
            SCOPED_TRACE(testing::Message() << count << " samples, round " << round);
            expectSamePeak(x);
        }
    }
}

TEST(HopPeak, TiesSignsZerosAndSpecialValuesAsSampleBySample)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {-0.0f, -0.0f, -0.0f, -0.0f},
        {0.5f, -0.5f, 0.5f, -0.5f, 0.25f},                       // the first of equal magnitudes
        {0.25f, 0.0f, 0.0f, 0.0f, -0.5f, 0.5f},                  // a negative sample first
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.75f},       // the last of two groups
        {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, -0.9f}, // in the rest
        {nan, 0.5f, nan, -0.75f, 0.0f},                          // NaN is passed over
        {nan, nan, nan, nan, nan},
        {1e-45f, 0.0f, -1e-45f, 0.0f}, // the smallest subnormal
        {0.5f, -inf, inf, 0.5f},
        {nan, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -inf, 0.0f},
    };
    for (const auto& x : cases)
    {
        SCOPED_TRACE(testing::PrintToString(x));
        expectSamePeak(x);
    }
}
} // namespace hopPeakTest
