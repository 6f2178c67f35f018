// The radix complex FFT against the double-precision DFT for every size it
// serves, and the work-area rule: where it computes, what it leaves alone,
// and that every placement of the arrays gives the same bits.

#include "kernels/avx/Kernels.h"

#include "tests/kernels/RealFftModel.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace complexFftRadixTest
{
namespace
{
using namespace realFftTest;

// Drives the forward and inverse AVX transforms through one parameterised fixture whose parameter
// is the exponent m, so a case works on 2^m complex points held as twice that many interleaved
// floats. Two tests judge accuracy within an error bound, against a direct DFT and by a round
// trip; the others demand identical bits, against a scalar model, across array placements and with
// part of the twiddle table poisoned. Each test builds its own tables for m and passes the same
// twiddles and index to both directions. The bit comparisons take their baseline from a plain call
// with separate aligned arrays.
class ComplexFftRadixAvx : public AvxKernelParamTest<int>
{
};

// Plain forward call on fresh, separate, aligned arrays, used as the baseline for bit comparisons.
// The point count comes from the input, two floats per point, so the input must have the size the
// tables were built for.
std::vector<float> runForward(const RadixTables& tables, const std::vector<float>& input)
{
    const std::size_t points = input.size() / 2;
    AlignedFloats src(input.size());
    AlignedFloats dst(input.size());
    AlignedFloats work(input.size());
    src.assign(input);
    complexFftRadixForward_avx(src.data(), dst.data(), static_cast<std::int64_t>(points), tables.twiddles.data(),
                               tables.index.data(), work.data());
    return dst.values();
}

TEST_P(ComplexFftRadixAvx, MatchesTheDftBothWays)
{
    const int m = GetParam();
    const std::size_t points = std::size_t{1} << m;
    const RadixTables tables(m);
    const std::vector<float> input = randomValues(2 * points, 100u + static_cast<unsigned>(m));
    AlignedFloats src(2 * points);
    AlignedFloats dst(2 * points);
    AlignedFloats work(2 * points);

    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        src.assign(input);
        if (sign < 0)
            complexFftRadixForward_avx(src.data(), dst.data(), static_cast<std::int64_t>(points),
                                       tables.twiddles.data(), tables.index.data(), work.data());
        else
            complexFftRadixInverse_avx(src.data(), dst.data(), static_cast<std::int64_t>(points),
                                       tables.twiddles.data(), tables.index.data(), work.data());
        // The bound is relative and depends on m, because the reference is computed in double
        // precision and bit equality can't be expected here.
        EXPECT_LE(relativeDistance(dst.values(), interleave(complexDft(input, sign))), errorBound(m));
    }
}

// Neither direction scales its result, so the round trip multiplies the input by the number of
// points: for m = 6 every value comes back 64 times larger. Both calls run in place, the second
// directly on the output of the first.
TEST_P(ComplexFftRadixAvx, ForwardThenInverseGivesMTimesTheInput)
{
    const int m = GetParam();
    const std::size_t points = std::size_t{1} << m;
    const RadixTables tables(m);
    const std::vector<float> input = randomValues(2 * points, 200u + static_cast<unsigned>(m));
    AlignedFloats data(2 * points);
    AlignedFloats work(2 * points);
    data.assign(input);
    complexFftRadixForward_avx(data.data(), data.data(), static_cast<std::int64_t>(points), tables.twiddles.data(),
                               tables.index.data(), work.data());
    complexFftRadixInverse_avx(data.data(), data.data(), static_cast<std::int64_t>(points), tables.twiddles.data(),
                               tables.index.data(), work.data());
    std::vector<double> expected(input.begin(), input.end());
    // Scaled in double, where multiplying a float value by a power of two adds no rounding error
    // to the reference.
    for (double& v : expected)
        v *= static_cast<double>(points);
    // Twice the single-transform bound, as the errors of two transforms add up.
    EXPECT_LE(relativeDistance(data.values(), expected), 2 * errorBound(m));
}

// The passes' arithmetic value by value: the same bits in both directions.
TEST_P(ComplexFftRadixAvx, GivesTheBitsOfTheModel)
{
    const int m = GetParam();
    // Two floats per point: m = 6 gives 128 floats for 64 points.
    const std::size_t floats = std::size_t{2} << m;
    const RadixTables tables(m);
    const std::vector<float> input = randomValues(floats, 150u + static_cast<unsigned>(m));
    for (bool inverse : {false, true})
    {
        SCOPED_TRACE(inverse ? "inverse" : "forward");
        AlignedFloats src(floats);
        AlignedFloats dst(floats);
        AlignedFloats work(floats);
        src.assign(input);
        if (inverse)
            complexFftRadixInverse_avx(src.data(), dst.data(), std::int64_t{1} << m, tables.twiddles.data(),
                                       tables.index.data(), work.data());
        else
            complexFftRadixForward_avx(src.data(), dst.data(), std::int64_t{1} << m, tables.twiddles.data(),
                                       tables.index.data(), work.data());
        // The model reads the same twiddle table as the kernel, so a mismatch points to the
        // arithmetic or its order and not to differently rounded twiddles.
        EXPECT_TRUE(sameBits(dst.values(), realFftModel::radixFft(input, m, tables.twiddles.data(), inverse)));
    }
}

// In place, a destination off the 32-byte grid, a source 4 bytes off it:
// all computed in the work area, all the bits of the plain call. An aligned
// distinct destination is its own work area: the work buffer (full of
// sentinels) and the source stay untouched.
TEST_P(ComplexFftRadixAvx, EveryPlacementGivesTheSameBits)
{
    const int m = GetParam();
    const std::size_t floats = std::size_t{2} << m;
    const std::int64_t points = std::int64_t{1} << m;
    const RadixTables tables(m);
    const std::vector<float> input = randomValues(floats, 300u + static_cast<unsigned>(m));
    const std::vector<float> expected = runForward(tables, input);
    // NaN also exposes reads: a work value that entered the arithmetic would spread into the
    // result.
    const std::vector<float> sentinels(floats, std::numeric_limits<float>::quiet_NaN());

    for (bool inverse : {false, true})
    {
        SCOPED_TRACE(inverse ? "inverse" : "forward");
        const auto run = [&](const float* src, float* dst, float* work) {
            if (inverse)
                complexFftRadixInverse_avx(src, dst, points, tables.twiddles.data(), tables.index.data(), work);
            else
                complexFftRadixForward_avx(src, dst, points, tables.twiddles.data(), tables.index.data(), work);
        };
        // Reference for this direction; the placements below are compared with it.
        AlignedFloats reference(floats);
        {
            AlignedFloats src(floats);
            AlignedFloats work(floats);
            src.assign(input);
            work.assign(sentinels);
            run(src.data(), reference.data(), work.data());
            EXPECT_TRUE(sameBits(src.values(), input)) << "source written";
            // Compared as bytes, since a NaN is unequal even to itself under floating-point
            // comparison.
            EXPECT_EQ(std::memcmp(work.data(), sentinels.data(), floats * sizeof(float)), 0) << "work area touched";
        }
        // The baseline from runForward exists for the forward direction only.
        if (!inverse)
        {
            EXPECT_TRUE(sameBits(reference.values(), expected));
        }
        {
            AlignedFloats data(floats);
            AlignedFloats work(floats);
            data.assign(input);
            run(data.data(), data.data(), work.data());
            EXPECT_TRUE(sameBits(data.values(), reference.values())) << "in place";
        }
        // Byte offsets, all multiples of the 4-byte float and none of 32; 28 starts one float
        // before the next 32-byte boundary.
        for (std::size_t offset : {4u, 8u, 12u, 28u})
        {
            SCOPED_TRACE(offset);
            AlignedFloats src(floats);
            AlignedFloats dst(floats, offset);
            AlignedFloats work(floats);
            src.assign(input);
            run(src.data(), dst.data(), work.data());
            EXPECT_TRUE(sameBits(dst.values(), reference.values())) << "destination off the grid";

            AlignedFloats shiftedSrc(floats, offset);
            AlignedFloats alignedDst(floats);
            shiftedSrc.assign(input);
            // The work array still holds whatever the previous run left there, so the result must
            // not depend on its initial contents.
            run(shiftedSrc.data(), alignedDst.data(), work.data());
            EXPECT_TRUE(sameBits(alignedDst.values(), reference.values())) << "source off the grid";
            EXPECT_TRUE(sameBits(shiftedSrc.values(), input));
        }
    }
}

// The last 4 slots of the twiddle table are never read: poisoned, they
// change no bit.
TEST_P(ComplexFftRadixAvx, TheTablesZeroTailIsNeverRead)
{
    const int m = GetParam();
    const std::size_t floats = std::size_t{2} << m;
    // Not const, unlike in the other tests, because the tail is overwritten below.
    RadixTables tables(m);
    const std::vector<float> input = randomValues(floats, 400u + static_cast<unsigned>(m));
    // Must run before the table is poisoned.
    const std::vector<float> clean = runForward(tables, input);
    // Four complex slots are 8 floats: for m = 6 the indices 120 to 127 of 128.
    for (std::size_t i = floats - 8; i < floats; ++i)
    {
        // Checks the stored zero before the next line replaces it.
        EXPECT_EQ(tables.twiddles[i], 0.0f);
        tables.twiddles[i] = std::numeric_limits<float>::quiet_NaN();
    }
    EXPECT_TRUE(sameBits(runForward(tables, input), clean));
}

// The upper end is exclusive: m runs from 6 to 18, that is 64 to 262144 points.
INSTANTIATE_TEST_SUITE_P(Sizes, ComplexFftRadixAvx, ::testing::Range(6, 19),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names a case by its point count, not its exponent: m = 10 becomes
                             // M1024.
                             return "M" + std::to_string(1 << info.param);
                         });
} // namespace
} // namespace complexFftRadixTest
