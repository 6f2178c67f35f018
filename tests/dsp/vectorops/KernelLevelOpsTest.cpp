#include "dsp/vectorops/KernelLevelOps.h"

#include "dsp/base/MathConstants.h"
#include "dsp/platform/CpuLevel.h"
#include "dsp/vectorops/GenericVectorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{
std::vector<float> randomValues(std::size_t n, float scale, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-scale, scale);
    std::vector<float> v(n);
    for (float& x : v)
        x = dist(rng);
    return v;
}

std::vector<std::uint32_t> bitsOf(const float* p, std::size_t n)
{
    std::vector<std::uint32_t> bits(n);
    for (std::size_t i = 0; i < n; ++i)
        bits[i] = std::bit_cast<std::uint32_t>(p[i]);
    return bits;
}

using WrapFunction = int (*)(float*, const float*, int);

// Phases of every kind: ordinary values over many turns, pi, -pi and their
// neighbours, zeros, huge values (integers already after the scaling), the
// float range's ends, infinities and NaN of both signs.
std::vector<float> wrapInputs()
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> v = randomValues(300, 40.0f, 17u);
    const std::vector<float> wide = randomValues(100, 3.0e7f, 18u);
    v.insert(v.end(), wide.begin(), wide.end());
    for (float x : {kPi, -kPi, std::nextafter(kPi, 4.0f), std::nextafter(-kPi, -4.0f), kTwoPi, -kTwoPi, 0.0f, -0.0f,
                    1.0e-30f, -1.0e-30f, 5.0e7f, -5.0e7f, 3.0e38f, -3.0e38f, kInf, -kInf, kNan, -kNan})
        v.push_back(x);
    std::shuffle(v.begin(), v.end(), std::mt19937(5u));
    return v;
}

// A kernel level's wrapPhase against the portable one, bit for bit: every
// count (so every path: whole vectors, the single step of four and single
// elements), separate arrays, in place, and the destination a few elements
// after or before the source.
void expectWrapMatchesPortable(WrapFunction wrap)
{
    const std::vector<float> inputs = wrapInputs();
    for (int count = 0; count <= 40; ++count)
    {
        for (int shift : {0, 1, 3, 4, 5, 8, 9, -1, -5, -9, 100})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << " destination shift " << shift);
            const int start = 20;
            std::vector<float> mine(inputs.begin(), inputs.begin() + 2 * start + 2 * count + 200);
            std::vector<float> theirs = mine;
            if (shift == 100) // separate arrays
            {
                std::vector<float> outMine(static_cast<std::size_t>(count) + 1);
                std::vector<float> outTheirs(static_cast<std::size_t>(count) + 1);
                wrap(outMine.data(), mine.data() + start, count);
                genericOps::wrapPhase(outTheirs.data(), theirs.data() + start, count);
                ASSERT_EQ(bitsOf(outMine.data(), outMine.size()), bitsOf(outTheirs.data(), outTheirs.size()));
                continue;
            }
            wrap(mine.data() + start + shift, mine.data() + start, count);
            genericOps::wrapPhase(theirs.data() + start + shift, theirs.data() + start, count);
            ASSERT_EQ(bitsOf(mine.data(), mine.size()), bitsOf(theirs.data(), theirs.size()));
        }
    }
}
} // namespace

TEST(KernelLevelOps, WrapPhaseSseIsThePortableOperationBitForBit)
{
    expectWrapMatchesPortable(wrapPhaseSse);
}

TEST(KernelLevelOps, WrapPhaseAvxIsThePortableOperationBitForBit)
{
    if (detectCpuLevel(kCpuLevelAvx) != kCpuLevelAvx)
        GTEST_SKIP() << "the processor has no AVX";
    expectWrapMatchesPortable(wrapPhaseAvx);
}

TEST(KernelLevelOps, WrapPhaseMapsPiToPiAtEveryLevel)
{
    std::vector<WrapFunction> functions = {genericOps::wrapPhase, wrapPhaseSse};
    if (detectCpuLevel(kCpuLevelAvx) == kCpuLevelAvx)
        functions.push_back(wrapPhaseAvx);
    for (WrapFunction wrap : functions)
    {
        std::vector<float> v(13, kPi);
        v[5] = -kPi;
        wrap(v.data(), v.data(), 13);
        for (float x : v)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x), 0x40490FDBu);
    }
}

// Pair counts 0 to 9, odd ones included, and counts of 1 (the two reals
// only); the arrays start off the 16-byte grid and are followed by values
// that must stay.
TEST(KernelLevelOps, MultiplyAccumulateSpectrumIsThePortableOperationBitForBit)
{
    for (int pairs = 0; pairs <= 9; ++pairs)
    {
        SCOPED_TRACE(testing::Message() << "pairs " << pairs);
        const std::size_t n = 2 * static_cast<std::size_t>(pairs) + 6;
        const std::vector<float> a = randomValues(n, 3.0f, 1u + pairs);
        const std::vector<float> b = randomValues(n, 3.0f, 50u + pairs);
        std::vector<float> mine = randomValues(n, 10.0f, 90u + pairs);
        std::vector<float> theirs = mine;
        multiplyAccumulateSpectrumSse(mine.data() + 1, a.data() + 1, b.data() + 1, pairs);
        genericOps::multiplyAccumulateSpectrum(theirs.data() + 1, a.data() + 1, b.data() + 1, pairs);
        EXPECT_EQ(bitsOf(mine.data(), n), bitsOf(theirs.data(), n));
    }
}
