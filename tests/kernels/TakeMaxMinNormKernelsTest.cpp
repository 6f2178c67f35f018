// The element-wise maximum and minimum against their strict rule, and the
// sum of squares against a model of its two accumulators.

#include "tests/kernels/ReductionTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/Sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace takeMaxMinNormKernelsTest
{
namespace
{
using Values = std::vector<float>;

const float kNan = std::numeric_limits<float>::quiet_NaN();

std::vector<std::uint32_t> bitsOf(const Values& x)
{
    std::vector<std::uint32_t> bits;
    for (float v : x)
        bits.push_back(floatBits(v));
    return bits;
}

// The source value only where it compares strictly beyond.
void takeRule(const Values& src, Values& dst, bool max)
{
    for (std::size_t i = 0; i < dst.size(); ++i)
    {
        if (max ? src[i] > dst[i] : src[i] < dst[i])
            dst[i] = src[i];
    }
}

// Every set's merges and norms: one comparison per element, and sums whose
// known results every summation order gives.
class TakeMaxMinNorm : public KernelSetTest
{
};

TEST_P(TakeMaxMinNorm, KnownMerges)
{
    const Values src{1, 5, kNan, -0.0f};
    Values dst{2, 3, 4, 0.0f};
    const ExtremumFamily& ops = set().extremum;
    EXPECT_EQ(ops.takeMax(src.data(), dst.data(), 4), kernelOk);
    EXPECT_EQ(bitsOf(dst), bitsOf({2, 5, 4, 0.0f}));
    dst = {2, 3, 4, 0.0f};
    ops.takeMinFloat(src.data(), dst.data(), 4);
    EXPECT_EQ(bitsOf(dst), bitsOf({1, 3, 4, 0.0f}));

    // A destination NaN stays whatever the source holds.
    dst = {kNan, kNan};
    ops.takeMaxFloat(Values{1, -1}.data(), dst.data(), 2);
    EXPECT_TRUE(std::isnan(dst[0]) && std::isnan(dst[1]));

    // The same array as both leaves it unchanged.
    std::mt19937 rng(23);
    Values same = uniformFloats(rng, 37);
    same[5] = kNan;
    same[6] = -0.0f;
    const Values before = same;
    EXPECT_EQ(ops.takeMax(same.data(), same.data(), 37), kernelOk);
    EXPECT_EQ(bitsOf(same), bitsOf(before));
    ops.takeMinFloat(same.data(), same.data(), 37);
    EXPECT_EQ(bitsOf(same), bitsOf(before));
}

TEST_P(TakeMaxMinNorm, MergesFollowTheStrictRuleAtEveryAlignment)
{
    const ExtremumFamily& ops = set().extremum;
    // Ties, both zeros and NaN in either array.
    SweepOptions options;
    options.input = [](std::mt19937& rng, int, std::size_t) {
        const float values[] = {-1.0f, 0.0f, -0.0f, 1.0f, 2.0f, kNan};
        return values[std::uniform_int_distribution<int>(0, 5)(rng)];
    };
    // Among the sweep: 37 elements 8 bytes past a 16-byte boundary, two
    // head elements, a block of 32, a pair and one.
    sweepAgainstOracle(
        {{ArrayRole::inOut}, {ArrayRole::input}},
        [&ops](float* const* p, int n) { EXPECT_EQ(ops.takeMax(p[1], p[0], n), n > 0 ? kernelOk : kernelBadLength); },
        [](SweepValues& v, int) { takeRule(v[1], v[0], true); }, options);
    sweepAgainstOracle(
        {{ArrayRole::inOut}, {ArrayRole::input}},
        [&ops](float* const* p, int n) { ops.takeMinFloat(p[1], p[0], static_cast<unsigned>(n)); },
        [](SweepValues& v, int) { takeRule(v[1], v[0], false); }, options);
}

// Two accumulators of four lanes from a first element `offset` bytes past a
// 16-byte boundary.
float modelSumSquares(const Values& x, std::size_t offset)
{
    const std::size_t n = x.size();
    float acc[2][4] = {};
    std::size_t i = 0;
    offset %= 16;
    if (offset % 4 == 0 && offset != 0)
    {
        const std::size_t head = (16 - offset) / 4;
        if (n > head)
        {
            if (head >= 2)
            {
                acc[0][0] += x[0] * x[0];
                acc[0][1] += x[1] * x[1];
                i = 2;
            }
            if (head > i)
            {
                acc[0][0] += x[i] * x[i];
                ++i;
            }
        }
    }
    for (; n - i >= 8; i += 8)
        for (int l = 0; l < 4; ++l)
        {
            acc[0][l] += x[i + l] * x[i + l];
            acc[1][l] += x[i + 4 + l] * x[i + 4 + l];
        }
    for (const std::size_t lanes : {4, 2, 1})
    {
        if (n - i >= lanes)
        {
            for (std::size_t l = 0; l < lanes; ++l)
                acc[0][l] += x[i + l] * x[i + l];
            i += lanes;
        }
    }
    float lane[4];
    for (int l = 0; l < 4; ++l)
        lane[l] = acc[0][l] + acc[1][l];
    return (lane[1] + lane[3]) + (lane[0] + lane[2]);
}

// The sum of squares: the order of its two accumulators, the same in every
// set, decides the last bits.
TEST_P(TakeMaxMinNorm, SumOfSquaresFollowsItsAccumulators)
{
    const SumFamily& ops = set().sum;
    std::mt19937 rng(29);
    std::vector<int> lengths;
    for (int n = 1; n <= 70; ++n)
        lengths.push_back(n);
    lengths.push_back(1024);
    for (int n : lengths)
    {
        const Values x = uniformFloats(rng, static_cast<std::size_t>(n));
        for (std::size_t offset : allOffsets())
        {
            SCOPED_TRACE(testing::Message() << "length " << n << ", offset " << offset);
            const GuardedBuffer buffer = placedCopy(x, offset);
            float sum = 0.0f;
            ops.sumSquaresFloat(buffer.as<float>(), static_cast<unsigned>(n), &sum);
            const float expected = modelSumSquares(x, offset);
            ASSERT_EQ(floatBits(sum), floatBits(expected));
            float norm = 0.0f;
            ASSERT_EQ(ops.computeNorm(buffer.as<float>(), n, &norm), kernelOk);
            ASSERT_EQ(floatBits(norm), floatBits(std::sqrt(expected)));
        }
    }
}

// Integers and a half: every order of the sum gives the exact 385.25 (the
// AVX accumulators' model among them, checked above for this length and
// offset).
TEST_P(TakeMaxMinNorm, KnownNorms)
{
    const SumFamily& ops = set().sum;
    float norm = 0.0f;
    EXPECT_EQ(ops.computeNorm(Values{3, 4}.data(), 2, &norm), kernelOk);
    EXPECT_EQ(norm, 5.0f);

    // 8 bytes past a 16-byte boundary: two head elements, a block of 8, one.
    const Values x{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0.5f};
    const GuardedBuffer buffer = placedCopy(x, 8);
    float sum = 0.0f;
    ops.sumSquaresFloat(buffer.as<float>(), 11, &sum);
    EXPECT_EQ(floatBits(sum), floatBits(385.25f));
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(TakeMaxMinNorm, extremum.takeMax);
} // namespace
} // namespace takeMaxMinNormKernelsTest
