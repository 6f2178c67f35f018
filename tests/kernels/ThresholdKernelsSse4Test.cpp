// The SSE4 set's own threshold steps: the uint16 symmetric clamp of every
// value at levels across the whole range, and the float magnitude clamps'
// estimate against the exact clamp (the shared rule tables and sweeps run
// for this set through its descriptor).

#include "dsp/platform/CpuLevel.h"
#include "dsp/platform/CpuProbes.h"
#include "kernels/sse4/Kernels.h"

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace threshold_kernels_sse4_test
{
class ThresholdKernelsSse4 : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        if (detectCpuLevel(kCpuLevelSse4) < kCpuLevelSse4)
            GTEST_SKIP() << "this processor does not run the sse4 set";
    }
};

// min(max(x, level), n) unsigned, n the 16-bit negation of the level: 0..L-1
// rise to L, values above n fall to n; for a level of 0 everything is 0 and
// from 32768 up everything is n.
TEST_F(ThresholdKernelsSse4, Uint16SymmetricClampOfEveryValue)
{
    std::vector<std::uint16_t> values(65536);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::uint16_t>(i);
    const std::size_t bytes = values.size() * sizeof(std::uint16_t);
    for (unsigned level : {0u, 1u, 2u, 100u, 32767u, 32768u, 32769u, 40000u, 65534u, 65535u})
    {
        const auto n = static_cast<std::uint16_t>((65536u - level) & 0xFFFFu);
        for (const auto& [srcOffset, dstOffset] :
             {std::pair{0u, 0u}, std::pair{2u, 6u}, std::pair{6u, 2u}, std::pair{1u, 3u}})
        {
            GuardedBuffer src(bytes, srcOffset);
            GuardedBuffer dst(bytes, dstOffset);
            src.assign(values);
            clampSymmetricUint16_sse4(src.as<const std::uint16_t>(), dst.as<std::uint16_t>(),
                                      static_cast<int>(values.size()), static_cast<std::uint16_t>(level));
            int wrong = 0;
            for (std::size_t i = 0; i < values.size() && wrong < 3; ++i)
            {
                const unsigned raised = std::max<unsigned>(values[i], level);
                const unsigned want = std::min<unsigned>(raised, n);
                const std::uint16_t got = dst.get<std::uint16_t>(i);
                if (got != want)
                {
                    ADD_FAILURE() << "level " << level << ": " << values[i] << " gave " << got << ", want " << want
                                  << " (source at " << srcOffset << ", destination at " << dstOffset << ")";
                    ++wrong;
                }
            }
            EXPECT_TRUE(src.guardsIntact());
            EXPECT_TRUE(dst.guardsIntact());
        }
    }
}

// Pairs whose magnitudes spread over level / 8 .. 8 level at random phases,
// with zeros among them.
std::vector<float> drawClampPairs(std::mt19937& rng, int count, float level)
{
    std::uniform_real_distribution<double> logScale(-3.0, 3.0);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
    std::uniform_int_distribution<int> zero(0, 15);
    std::vector<float> pairs;
    for (int i = 0; i < count; ++i)
    {
        const double magnitude = zero(rng) == 0 ? 0.0 : level * std::exp2(logScale(rng));
        const double angle = phase(rng);
        pairs.push_back(static_cast<float>(magnitude * std::cos(angle)));
        pairs.push_back(static_cast<float>(magnitude * std::sin(angle)));
    }
    return pairs;
}

// Flagged pairs land within 2^-21 of the exact clamp, part by part, the
// other pairs of a group move by a factor within 2^-21 of 1; from below a
// zero pair becomes (level, +0) exactly. The estimate with one Newton step
// is within about 2^-22.1 of 1 / sqrt(m) over every float (a flagged part
// can so be 3 ulps off); the bound leaves room for the roundings after it.
TEST_F(ThresholdKernelsSse4, FloatMagnitudeClampStaysNearTheExactClamp)
{
    std::mt19937 rng(2026);
    std::vector<float> levels = {1.5f, 3e-3f, 7e4f};
    std::uniform_real_distribution<double> logLevel(-10.0, 14.0);
    for (int i = 0; i < 5; ++i)
        levels.push_back(static_cast<float>(std::exp2(logLevel(rng))));
    for (float level : levels)
        for (int mode : {1, 0, 2})
            for (bool inPlace : {false, true})
                for (std::size_t offset : {0u, 8u, 4u})
                {
                    const bool above = mode == 1;
                    const float squared = level * level;
                    const int count = 203;
                    const std::vector<float> pairs = drawClampPairs(rng, count, level);
                    const std::size_t bytes = pairs.size() * sizeof(float);
                    GuardedBuffer src(bytes, (offset + 4) % 16);
                    GuardedBuffer dst(bytes, offset);
                    src.assign(pairs);
                    dst.assign(pairs);
                    if (inPlace)
                        clampMagnitudeComplexFloatInPlace_sse4(&level, dst.as<float>(), count, mode);
                    else
                        clampMagnitudeComplexFloat_sse4(&level, src.as<const float>(), dst.as<float>(), count, mode);
                    const std::vector<float> got = dst.values<float>();
                    const std::string where = "level " + std::to_string(level) + ", mode " + std::to_string(mode) +
                                              (inPlace ? ", in place" : "") + ", destination at " +
                                              std::to_string(offset);
                    for (std::size_t i = 0; i < pairs.size(); i += 2)
                    {
                        const float re = pairs[i];
                        const float im = pairs[i + 1];
                        const float m = re * re + im * im;
                        const bool flagged = above ? squared < m : m < squared;
                        if (!above && m == 0.0f)
                        {
                            EXPECT_EQ(floatBits(got[i]), floatBits(level)) << where;
                            EXPECT_EQ(floatBits(got[i + 1]), 0u) << where;
                            continue;
                        }
                        for (std::size_t part : {i, i + 1})
                        {
                            if (flagged)
                            {
                                const long double exact =
                                    static_cast<long double>(pairs[part]) * level /
                                    std::sqrt(static_cast<long double>(re) * re + static_cast<long double>(im) * im);
                                const double off = static_cast<double>(
                                    std::fabs((static_cast<long double>(got[part]) - exact) / exact));
                                EXPECT_LE(off, 0x1p-21) << "pair " << i / 2 << ", " << where;
                            }
                            else if (pairs[part] != 0.0f)
                            {
                                const double moved = std::fabs(got[part] / pairs[part] - 1.0);
                                EXPECT_LE(moved, 0x1p-21) << "pair " << i / 2 << ", " << where;
                            }
                            else
                            {
                                EXPECT_EQ(got[part], 0.0f) << where;
                            }
                        }
                    }
                    EXPECT_TRUE(src.guardsIntact());
                    EXPECT_TRUE(dst.guardsIntact());
                }
}
} // namespace threshold_kernels_sse4_test
