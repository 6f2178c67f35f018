// The SSE4 set's radix complex FFT, M = 8 to 131072: against the
// double-precision DFT both ways, the work-area rule (a distinct 16-byte
// aligned destination is the work area; any other placement gives the same
// bits through pWork), and the core variant for bit-reversed input with its
// 4-block and interleaved outputs.

#include "kernels/sse4/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "tests/kernels/LargeOrderTestSupport.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace complexFftRadixSse4Test
{
namespace
{
using namespace realFftTest;

class ComplexFftRadixSse4 : public Sse4KernelParamTest<int>
{
};

// The index and the SSE4 twiddles of 2^m points, as the set-up builds them.
struct Sse4RadixTables
{
    explicit Sse4RadixTables(int m)
        : sineTable(m + 1), index(m >= 2 ? (std::size_t{1} << (m - 2)) + 1 : 1), twiddles(std::size_t{2} << m)
    {
        buildBitReversalIndex(m, index.data());
        buildRadixTwiddles_sse4(m, sineTable.sine, sineTable.sineOrder, twiddles.data());
    }

    SineTable sineTable;
    std::vector<std::int32_t> index;
    AlignedFloats twiddles;
};

using RadixFft = void (*)(const float*, float*, std::int64_t, const float*, const std::int32_t*, float*);

RadixFft radixFft(int sign)
{
    return sign < 0 ? complexFftRadixForward_sse4 : complexFftRadixInverse_sse4;
}

TEST_P(ComplexFftRadixSse4, MatchesTheDftBothWays)
{
    const int m = GetParam();
    const std::size_t points = std::size_t{1} << m;
    const Sse4RadixTables tables(m);
    const std::vector<float> input = randomValues(2 * points, 300u + static_cast<unsigned>(m));
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        AlignedFloats src(2 * points);
        AlignedFloats dst(2 * points);
        AlignedFloats work(2 * points);
        src.assign(input);
        radixFft(sign)(src.data(), dst.data(), static_cast<std::int64_t>(points), tables.twiddles.data(),
                       tables.index.data(), work.data());
        EXPECT_LE(relativeDistance(dst.values(), interleave(complexDft(input, sign))), errorBound(m));
        EXPECT_TRUE(sameBits(src.values(), input));
    }
}

// A distinct 16-byte aligned destination is the work area: a sentinel-filled
// pWork stays untouched. Off that grid (8 bytes), with the source 4 bytes off
// or in place, the passes run in pWork and give the same bits.
TEST_P(ComplexFftRadixSse4, EveryPlacementGivesTheSameBits)
{
    const int m = GetParam();
    const std::size_t points = std::size_t{1} << m;
    const Sse4RadixTables tables(m);
    const std::vector<float> input = randomValues(2 * points, 400u + static_cast<unsigned>(m));
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        AlignedFloats src(2 * points);
        AlignedFloats dst(2 * points, 16);
        AlignedFloats work(2 * points);
        const std::vector<float> sentinel(2 * points, -7.5f);
        src.assign(input);
        work.assign(sentinel);
        radixFft(sign)(src.data(), dst.data(), static_cast<std::int64_t>(points), tables.twiddles.data(),
                       tables.index.data(), work.data());
        EXPECT_TRUE(sameBits(work.values(), sentinel));
        const std::vector<float> expected = dst.values();

        AlignedFloats offSource(2 * points, 4);
        AlignedFloats offDestination(2 * points, 8);
        offSource.assign(input);
        radixFft(sign)(offSource.data(), offDestination.data(), static_cast<std::int64_t>(points),
                       tables.twiddles.data(), tables.index.data(), work.data());
        EXPECT_TRUE(sameBits(offDestination.values(), expected)) << "8 bytes off";

        AlignedFloats inPlace(2 * points, 16);
        inPlace.assign(input);
        radixFft(sign)(inPlace.data(), inPlace.data(), static_cast<std::int64_t>(points), tables.twiddles.data(),
                       tables.index.data(), work.data());
        EXPECT_TRUE(sameBits(inPlace.values(), expected)) << "in place";
    }
}

std::string sizeName(const ::testing::TestParamInfo<int>& info)
{
    return "M" + std::to_string(1 << info.param);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComplexFftRadixSse4, ::testing::Range(3, 18), sizeName);

class ComplexFftRadixCoreSse4 : public Sse4KernelParamTest<int>
{
};

// On the bit-reversed permutation of x the core leaves the transform of x:
// with bInterleave 0 in 4-blocks (block q: the real parts of X[4q..4q+3],
// then their imaginary parts), with 1 the radix FFT's interleaved bits;
// from an array off the 16-byte grid through pWork, with the same bits.
TEST_P(ComplexFftRadixCoreSse4, EqualsTheRadixFftOnBitReversedInput)
{
    const int m = GetParam();
    const std::size_t points = std::size_t{1} << m;
    const Sse4RadixTables tables(m);
    const std::vector<float> input = randomValues(2 * points, 500u + static_cast<unsigned>(m));
    const std::vector<float> reversed = largeOrderTest::bitReversed(input, m);
    AlignedFloats work(2 * points);
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        AlignedFloats src(2 * points);
        AlignedFloats dst(2 * points);
        src.assign(input);
        radixFft(sign)(src.data(), dst.data(), static_cast<std::int64_t>(points), tables.twiddles.data(),
                       tables.index.data(), work.data());
        const std::vector<float> expected = dst.values();
        const auto core = sign < 0 ? complexFftRadixCoreForward_sse4 : complexFftRadixCoreInverse_sse4;

        for (std::size_t offset : {std::size_t{0}, std::size_t{8}})
        {
            SCOPED_TRACE(offset);
            AlignedFloats data(2 * points, offset);
            data.assign(reversed);
            core(data.data(), static_cast<std::int64_t>(points), tables.twiddles.data(), work.data(), 1);
            EXPECT_TRUE(sameBits(data.values(), expected)) << "interleaved";

            data.assign(reversed);
            core(data.data(), static_cast<std::int64_t>(points), tables.twiddles.data(), work.data(), 0);
            std::vector<float> blocks(2 * points);
            for (std::size_t q = 0; q < points / 4; ++q)
                for (std::size_t i = 0; i < 4; ++i)
                {
                    blocks[8 * q + i] = expected[2 * (4 * q + i)];
                    blocks[8 * q + 4 + i] = expected[2 * (4 * q + i) + 1];
                }
            EXPECT_TRUE(sameBits(data.values(), blocks)) << "4-blocks";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComplexFftRadixCoreSse4, ::testing::Values(4, 5, 6, 7, 10, 14, 17), sizeName);
} // namespace
} // namespace complexFftRadixSse4Test
