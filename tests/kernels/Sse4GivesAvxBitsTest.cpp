// The SSE4 kernels whose steps are the AVX set's give the AVX kernels' bits
// on the same input: random values with special ones mixed in, every count
// 1..70, both arrays at offsets on and off the 4-byte grid.

#include "kernels/avx/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <vector>

namespace sse4GivesAvxBitsTest
{
namespace
{
// Adds nothing to the base fixture; the separate name only groups these tests. Everything below is
// deterministic in its seeds, so a failing count and offset can be run again.
class Sse4GivesAvxBits : public AvxKernelTest
{
};

// Counts 1 to 64 already give every remainder modulo 4, 8, 16, 32 and 64, so a loop with steps of
// such a size meets each length of tail.
constexpr int kLongestCount = 70;
// In bytes: 0 to 12 are the four float positions within a 16-byte block, while at 2 no element
// ever falls on a 4-byte boundary.
constexpr std::size_t kOffsets[] = {0, 4, 8, 12, 2};

// One value in eight special: zeros, infinities, NaN, the edges of the
// magnitude's and the phase's paths, subnormals.
std::vector<float> mixedValues(std::size_t count, std::mt19937& rng)
{
    // Nine entries, a number the draw below relies on: p runs over 72 values and p < 9 picks a
    // special, hence 9/72 = 1/8. A tenth entry needs p < 10 and a range of 0 to 79.
    const float specials[] = {0.0f,     -0.0f,   std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              2.0e36f,  1.0e-40f, 0x1p-63f, 2.0e19f};
    std::uniform_int_distribution<int> pick(0, 71);
    // The exponent is drawn, not the value, so magnitudes spread evenly over the powers of two
    // from 2^-24 to 2^24 instead of crowding at the top.
    std::uniform_real_distribution<float> exponent(-24.0f, 24.0f);
    std::vector<float> values(count);
    for (float& x : values)
    {
        const int p = pick(rng);
        // The parity of p doubles as the sign: 10 gives a positive value, 11 a negative one.
        x = p < 9 ? specials[p] : std::exp2(exponent(rng)) * (p % 2 == 0 ? 1.0f : -1.0f);
    }
    return values;
}

// Whether two arrays hold the same bits, every NaN counted as one.
::testing::AssertionResult sameBits(const std::vector<float>& expected, const std::vector<float>& actual)
{
    // Only the expected length is walked, so the caller must pass an actual array at least as
    // long.
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        const bool bothNan = std::isnan(expected[k]) && std::isnan(actual[k]);
        // Compares bits because == would take 0.0f (0x00000000) and -0.0f (0x80000000) as equal.
        if (!bothNan && floatBits(expected[k]) != floatBits(actual[k]))
            return ::testing::AssertionFailure() << "element " << k << ": avx " << expected[k] << ", sse4 "
                                                 << actual[k];
    }
    return ::testing::AssertionSuccess();
}

using PairsEntry = KernelStatus (*)(const float* pSrcComplex, float* pDst, int iNumComplex);

// The entry point's results for the n pairs, the source at srcOffset bytes
// past a 32-byte boundary, the results at dstOffset.
std::vector<float> resultsOf(PairsEntry entry, const std::vector<float>& pairs, std::size_t srcOffset,
                             std::size_t dstOffset)
{
    // Two floats make a pair: 6 floats give n = 3 and room for 3 results.
    const int n = static_cast<int>(pairs.size() / 2);
    GuardedBuffer src(sizeof(float) * pairs.size(), srcOffset);
    GuardedBuffer dst(sizeof(float) * static_cast<std::size_t>(n), dstOffset);
    src.assign(pairs);
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which this function's return
    // type does not allow.
    EXPECT_EQ(entry(src.as<float>(), dst.as<float>(), n), kernelOk);
    EXPECT_TRUE(dst.guardsIntact());
    return dst.values<float>();
}

void expectPairsEntriesAgree(PairsEntry avx, PairsEntry sse4, unsigned seed)
{
    std::mt19937 rng(seed);
    for (int n = 1; n <= kLongestCount; ++n)
    {
        // Drawn once per count, so both entry points and all 25 offset pairs work on the same
        // values.
        const std::vector<float> pairs = mixedValues(2 * static_cast<std::size_t>(n), rng);
        for (std::size_t srcOffset : kOffsets)
            for (std::size_t dstOffset : kOffsets)
            {
                SCOPED_TRACE(::testing::Message() << "count " << n << ", offsets " << srcOffset << ", " << dstOffset);
                ASSERT_TRUE(sameBits(resultsOf(avx, pairs, srcOffset, dstOffset),
                                     resultsOf(sse4, pairs, srcOffset, dstOffset)));
            }
    }
}

TEST_F(Sse4GivesAvxBits, Magnitude)
{
    expectPairsEntriesAgree(computeMagnitude_avx, computeMagnitude_sse4, 5801);
}

TEST_F(Sse4GivesAvxBits, Phase)
{
    // A fatal failure inside the helper leaves only the helper; the split check below still runs.
    expectPairsEntriesAgree(computePhase_avx, computePhase_sse4, 5802);
    std::mt19937 rng(5803);
    for (int n = 1; n <= kLongestCount; ++n)
    {
        const std::vector<float> re = mixedValues(static_cast<std::size_t>(n), rng);
        const std::vector<float> im = mixedValues(static_cast<std::size_t>(n), rng);
        std::vector<float> avx(re.size());
        std::vector<float> sse4(re.size());
        // The split kernels get plain vectors, so this part varies the count but not the offsets.
        phaseSplitFloat_avx(re.data(), im.data(), avx.data(), n);
        computePhaseSplitKernel_sse4(re.data(), im.data(), sse4.data(), n);
        ASSERT_TRUE(sameBits(avx, sse4)) << "split, count " << n;
    }
}
TEST_F(Sse4GivesAvxBits, Norm)
{
    std::mt19937 rng(5804);
    for (int n = 1; n <= kLongestCount; ++n)
    {
        const std::vector<float> x = mixedValues(static_cast<std::size_t>(n), rng);
        for (std::size_t offset : kOffsets)
        {
            GuardedBuffer src(sizeof(float) * x.size(), offset);
            src.assign(x);
            // One-element vectors let sameBits compare a single result, with its rule for NaN.
            std::vector<float> avx(1);
            std::vector<float> sse4(1);
            ASSERT_EQ(computeNorm_avx(src.as<float>(), n, avx.data()), kernelOk);
            ASSERT_EQ(computeNorm_sse4(src.as<float>(), n, sse4.data()), kernelOk);
            ASSERT_TRUE(sameBits(avx, sse4)) << "count " << n << ", offset " << offset;
        }
    }
}
// Both arrays at every pair of offsets: each alignment branch of the dot
// product, and the spectrum product in place.
TEST_F(Sse4GivesAvxBits, DotAndSpectrumProducts)
{
    std::mt19937 rng(5805);
    for (int n = 1; n <= kLongestCount; ++n)
    {
        const std::vector<float> a = mixedValues(static_cast<std::size_t>(n), rng);
        const std::vector<float> b = mixedValues(static_cast<std::size_t>(n), rng);
        for (std::size_t offsetA : kOffsets)
            for (std::size_t offsetB : kOffsets)
            {
                SCOPED_TRACE(::testing::Message() << "count " << n << ", offsets " << offsetA << ", " << offsetB);
                GuardedBuffer x(sizeof(float) * a.size(), offsetA);
                GuardedBuffer y(sizeof(float) * b.size(), offsetB);
                x.assign(a);
                y.assign(b);
                std::vector<float> avx(1);
                std::vector<float> sse4(1);
                // The dot products must come before the spectrum products, which overwrite y.
                ASSERT_EQ(dotProduct_avx(x.as<float>(), y.as<float>(), n, avx.data()), kernelOk);
                ASSERT_EQ(dotProduct_sse4(x.as<float>(), y.as<float>(), n, sse4.data()), kernelOk);
                ASSERT_TRUE(sameBits(avx, sse4)) << "dot product";

                ASSERT_EQ(multiplySpectrum_avx(x.as<float>(), y.as<float>(), n), kernelOk);
                // Keeps the AVX spectrum before y is refilled; the vector grows from the one dot
                // result to n values.
                avx = y.values<float>();
                // Without this the SSE4 call would multiply the AVX product by x a second time.
                y.assign(b);
                ASSERT_EQ(multiplySpectrum_sse4(x.as<float>(), y.as<float>(), n), kernelOk);
                ASSERT_TRUE(sameBits(avx, y.values<float>())) << "spectrum product";
                // Checked once, after all four calls, so a damaged guard does not tell which
                // kernel wrote there.
                ASSERT_TRUE(x.guardsIntact());
                ASSERT_TRUE(y.guardsIntact());
            }
    }
}
} // namespace
} // namespace sse4GivesAvxBitsTest
