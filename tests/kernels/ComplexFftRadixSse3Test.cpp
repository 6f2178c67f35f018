// The SSE3 set's radix complex FFTs (M = 64 to 32768, natural order) and
// permuted ones (M = 8192 to 65536, bit-reversed input, interleaved or
// 4-block output) against the double-precision DFT both ways, the rule of
// their stage buffer, and the bit-reversal permutations against a scalar
// reversal. Baseline code: they run on every processor.

#include "kernels/sse3/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "tests/kernels/LargeOrderTestSupport.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace complexFftRadixSse3Test
{
namespace
{
using namespace realFftTest;

class ComplexFftRadixSse3 : public KernelTest, public ::testing::WithParamInterface<int>
{
};

// The index and the SSE3 twiddles of 2^m points, as the set-up of real
// order m + 1 builds them.
struct Sse3RadixTables
{
    explicit Sse3RadixTables(int m)
        : sineTable(m + 1), index((std::size_t{1} << (m - 2)) + 1), twiddles(std::size_t{2} << m)
    {
        buildBitReversalIndex(m, index.data());
        buildRadixTwiddles_sse3(m, sineTable.sine, sineTable.sineOrder, twiddles.data());
    }

    SineTable sineTable;
    std::vector<std::int32_t> index;
    AlignedFloats twiddles;
};

using RadixFft = void (*)(const float*, float*, std::int64_t, const float*, const std::int32_t*, float*);

RadixFft radixFft(int sign)
{
    return sign < 0 ? complexFftRadixForward_sse3 : complexFftRadixInverse_sse3;
}

std::vector<float> toQuadBlocks(const std::vector<float>& interleaved)
{
    std::vector<float> out(interleaved.size());
    for (std::size_t p = 0; p < interleaved.size() / 2; ++p)
    {
        out[8 * (p / 4) + p % 4] = interleaved[2 * p];
        out[8 * (p / 4) + 4 + p % 4] = interleaved[2 * p + 1];
    }
    return out;
}

// Against the DFT; then every placement gives the same bits: a distinct
// 16-byte aligned destination is the stage buffer (a sentinel-filled pWork
// stays untouched), and a destination 8 bytes off, a source 4 bytes off and
// the transform in place run in pWork.
TEST_P(ComplexFftRadixSse3, MatchesTheDftAtEveryPlacement)
{
    const int m = GetParam();
    const std::size_t points = std::size_t{1} << m;
    const auto length = static_cast<std::int64_t>(points);
    const Sse3RadixTables tables(m);
    const std::vector<float> input = randomValues(2 * points, 600u + static_cast<unsigned>(m));
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        AlignedFloats src(2 * points);
        AlignedFloats dst(2 * points, 16);
        AlignedFloats work(2 * points);
        const std::vector<float> sentinel(2 * points, -7.5f);
        src.assign(input);
        work.assign(sentinel);
        radixFft(sign)(src.data(), dst.data(), length, tables.twiddles.data(), tables.index.data(), work.data());
        EXPECT_LE(relativeDistance(dst.values(), interleave(complexDft(input, sign))), errorBound(m));
        EXPECT_TRUE(sameBits(src.values(), input));
        EXPECT_TRUE(sameBits(work.values(), sentinel));
        const std::vector<float> expected = dst.values();

        AlignedFloats offSource(2 * points, 4);
        AlignedFloats offDestination(2 * points, 8);
        offSource.assign(input);
        radixFft(sign)(offSource.data(), offDestination.data(), length, tables.twiddles.data(), tables.index.data(),
                       work.data());
        EXPECT_TRUE(sameBits(offDestination.values(), expected)) << "8 bytes off";
        EXPECT_TRUE(sameBits(offSource.values(), input));

        for (std::size_t offset : {std::size_t{0}, std::size_t{4}})
        {
            AlignedFloats inPlace(2 * points, offset);
            inPlace.assign(input);
            radixFft(sign)(inPlace.data(), inPlace.data(), length, tables.twiddles.data(), tables.index.data(),
                           work.data());
            EXPECT_TRUE(sameBits(inPlace.values(), expected)) << "in place, " << offset << " bytes off";
        }
    }
}

std::string sizeName(const ::testing::TestParamInfo<int>& info)
{
    return "M" + std::to_string(1 << info.param);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComplexFftRadixSse3, ::testing::Range(6, 16), sizeName);

class ComplexFftRadixPermutedSse3 : public KernelTest, public ::testing::WithParamInterface<int>
{
};

// On the bit-reversed permutation of x the permuted FFT leaves the DFT of x
// interleaved, or the same bits in 4-blocks (block q: the real parts of
// X[4q..4q+3], then their imaginary parts); off the 16-byte grid through
// pWork with the same bits. Up to 32768 points the natural-order FFT's bits.
TEST_P(ComplexFftRadixPermutedSse3, MatchesTheDftInBothLayouts)
{
    const int m = GetParam();
    const std::size_t points = std::size_t{1} << m;
    const auto length = static_cast<std::int64_t>(points);
    const Sse3RadixTables tables(m);
    const std::vector<float> input = randomValues(2 * points, 700u + static_cast<unsigned>(m));
    const std::vector<float> reversed = largeOrderTest::bitReversed(input, m);
    AlignedFloats work(2 * points);
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        const auto permuted = sign < 0 ? complexFftRadixForwardPermuted_sse3 : complexFftRadixInversePermuted_sse3;
        AlignedFloats data(2 * points);
        data.assign(reversed);
        permuted(data.data(), length, tables.twiddles.data(), work.data(), 1);
        EXPECT_LE(relativeDistance(data.values(), interleave(complexDft(input, sign))), errorBound(m));
        const std::vector<float> expected = data.values();
        if (m <= 15)
        {
            AlignedFloats src(2 * points);
            AlignedFloats dst(2 * points);
            src.assign(input);
            radixFft(sign)(src.data(), dst.data(), length, tables.twiddles.data(), tables.index.data(), work.data());
            EXPECT_TRUE(sameBits(dst.values(), expected)) << "natural-order FFT";
        }

        for (std::size_t offset : {std::size_t{0}, std::size_t{8}})
        {
            SCOPED_TRACE(offset);
            AlignedFloats placed(2 * points, offset);
            placed.assign(reversed);
            permuted(placed.data(), length, tables.twiddles.data(), work.data(), 1);
            EXPECT_TRUE(sameBits(placed.values(), expected)) << "interleaved";
            placed.assign(reversed);
            permuted(placed.data(), length, tables.twiddles.data(), work.data(), 0);
            EXPECT_TRUE(sameBits(placed.values(), toQuadBlocks(expected))) << "4-blocks";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComplexFftRadixPermutedSse3, ::testing::Range(13, 17), sizeName);

// Both permutations against the scalar reversal, at every alignment the
// 16-byte grid distinguishes: in place, and copying with neither array
// touched outside its role.
TEST(BitReversePermuteSse3, ScalarReversalOfEverySize)
{
    for (int m : {3, 4, 8, 16})
    {
        SCOPED_TRACE(m);
        const std::size_t points = std::size_t{1} << m;
        const auto length = static_cast<std::int64_t>(points);
        std::vector<std::int32_t> index((std::size_t{1} << (m - 2)) + 1);
        buildBitReversalIndex(m, index.data());
        const std::vector<float> input = randomValues(2 * points, 800u + static_cast<unsigned>(m));
        const std::vector<float> expected = largeOrderTest::bitReversed(input, m);
        for (std::size_t offset : {std::size_t{0}, std::size_t{4}, std::size_t{8}})
        {
            SCOPED_TRACE(offset);
            AlignedFloats data(2 * points, offset);
            data.assign(input);
            bitReversePermuteInPlaceComplexFloat_sse3(data.data(), length, index.data());
            EXPECT_TRUE(sameBits(data.values(), expected)) << "in place";

            AlignedFloats src(2 * points, 8 - offset);
            AlignedFloats dst(2 * points, offset);
            src.assign(input);
            bitReversePermuteCopyComplexFloat_sse3(src.data(), dst.data(), length, index.data());
            EXPECT_TRUE(sameBits(dst.values(), expected)) << "copy";
            EXPECT_TRUE(sameBits(src.values(), input));
        }
    }
}

// Above 65536 values the copy walks the destination: the same reversal.
TEST(BitReversePermuteSse3, CopyWalkingTheDestination)
{
    constexpr int m = 17;
    const std::size_t points = std::size_t{1} << m;
    std::vector<std::int32_t> index((std::size_t{1} << (m - 2)) + 1);
    buildBitReversalIndex(m, index.data());
    const std::vector<float> input = randomValues(2 * points, 900u);
    AlignedFloats src(2 * points);
    AlignedFloats dst(2 * points);
    src.assign(input);
    bitReversePermuteCopyComplexFloat_sse3(src.data(), dst.data(), static_cast<std::int64_t>(points), index.data());
    EXPECT_TRUE(sameBits(dst.values(), largeOrderTest::bitReversed(input, m)));
}
} // namespace
} // namespace complexFftRadixSse3Test
