// The AVX radix FFT and radix core on split arrays against their interleaved
// siblings: the same bits for every size, in place or out of place, at any
// alignment of the destination, the source untouched out of place.

#include "kernels/avx/ComplexFftRadix.h"
#include "kernels/avx/ComplexFftSplit.h"

#include "tests/kernels/LargeOrderTestSupport.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace complexFftSplitAvxTest
{
namespace
{
using namespace realFftTest;
using largeOrderTest::bitReversed;

// Every placement of a split array the tests try: on the 32-byte grid, and
// 8 bytes off it (the unaligned stores, and a source the gathers load
// unaligned).
constexpr std::size_t kOffsets[] = {0, 8};

// A split pair of arrays, each at its own offset from a 32-byte boundary.
struct SplitArrays
{
    AlignedFloats re;
    AlignedFloats im;

    SplitArrays(std::size_t points, std::size_t reOffset, std::size_t imOffset)
        : re(points, reOffset), im(points, imOffset)
    {
    }

    void assign(const std::vector<float>& interleaved)
    {
        std::vector<float> r(interleaved.size() / 2);
        std::vector<float> i(interleaved.size() / 2);
        for (std::size_t k = 0; k < r.size(); ++k)
        {
            r[k] = interleaved[2 * k];
            i[k] = interleaved[2 * k + 1];
        }
        re.assign(r);
        im.assign(i);
    }

    std::vector<float> interleaved() const
    {
        const std::vector<float> r = re.values();
        const std::vector<float> i = im.values();
        std::vector<float> out(2 * r.size());
        for (std::size_t k = 0; k < r.size(); ++k)
        {
            out[2 * k] = r[k];
            out[2 * k + 1] = i[k];
        }
        return out;
    }
};

std::string orderName(const ::testing::TestParamInfo<int>& info)
{
    return "m" + std::to_string(info.param);
}

class ComplexFftRadixSplitAvx : public AvxKernelParamTest<int>
{
};

TEST_P(ComplexFftRadixSplitAvx, GivesTheInterleavedBitsInAndOutOfPlace)
{
    const int m = GetParam();
    const std::size_t points = std::size_t{1} << m;
    const RadixTables tables(m);
    const std::vector<float> input = randomValues(2 * points, 500u + static_cast<unsigned>(m));
    const std::vector<float> poison(2 * points, 7.0f);
    AlignedFloats work(2 * points);

    for (bool isInverse : {false, true})
    {
        SCOPED_TRACE(isInverse ? "inverse" : "forward");
        AlignedFloats src(2 * points);
        AlignedFloats dst(2 * points);
        src.assign(input);
        (isInverse ? complexFftRadixInverse_avx
                   : complexFftRadixForward_avx)(src.data(), dst.data(), static_cast<std::int64_t>(points),
                                                 tables.twiddles.data(), tables.index.data(), work.data());
        const std::vector<float> expected = dst.values();
        const auto split = isInverse ? complexFftRadixInverseSplit_avx : complexFftRadixForwardSplit_avx;

        for (std::size_t reOffset : kOffsets)
        {
            for (std::size_t imOffset : kOffsets)
            {
                SCOPED_TRACE("offsets " + std::to_string(reOffset) + ", " + std::to_string(imOffset));
                // Out of place: the source arrays at the other placement.
                SplitArrays from(points, 8 - reOffset, 8 - imOffset);
                SplitArrays to(points, reOffset, imOffset);
                from.assign(input);
                to.assign(poison);
                work.assign(poison);
                split(from.re.data(), from.im.data(), to.re.data(), to.im.data(), static_cast<std::int32_t>(points),
                      tables.twiddles.data(), tables.index.data(), work.data());
                EXPECT_TRUE(sameBits(to.interleaved(), expected));
                EXPECT_TRUE(sameBits(from.interleaved(), input));
                EXPECT_FALSE(sameBits(work.values(), poison)); // computed in the work area

                // In place.
                SplitArrays data(points, reOffset, imOffset);
                data.assign(input);
                work.assign(poison);
                split(data.re.data(), data.im.data(), data.re.data(), data.im.data(), static_cast<std::int32_t>(points),
                      tables.twiddles.data(), tables.index.data(), work.data());
                EXPECT_TRUE(sameBits(data.interleaved(), expected));
                EXPECT_FALSE(sameBits(work.values(), poison));
            }
        }
    }
}

// The sanitizer tree stops at 2^16 points: 2^17 and 2^18 take most of the
// time there and run the same passes; the release tree takes every size.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLastRadixOrder = 16;
#else
constexpr int kLastRadixOrder = 18;
#endif

INSTANTIATE_TEST_SUITE_P(Orders, ComplexFftRadixSplitAvx, ::testing::Range(6, kLastRadixOrder + 1), orderName);

class ComplexFftRadixCoreSplitAvx : public AvxKernelParamTest<int>
{
};

TEST_P(ComplexFftRadixCoreSplitAvx, GivesTheInterleavedCoresBits)
{
    const int m = GetParam();
    const std::size_t points = std::size_t{1} << m;
    const RadixTables tables(m);
    const std::vector<float> reversed = bitReversed(randomValues(2 * points, 600u + static_cast<unsigned>(m)), m);
    const std::vector<float> poison(2 * points, 7.0f);
    AlignedFloats work(2 * points);

    for (bool isInverse : {false, true})
    {
        SCOPED_TRACE(isInverse ? "inverse" : "forward");
        AlignedFloats interleaved(2 * points);
        interleaved.assign(reversed);
        (isInverse ? complexFftRadixCoreInverse_avx : complexFftRadixCoreForward_avx)(
            interleaved.data(), static_cast<std::int64_t>(points), tables.twiddles.data(), work.data(), 1);
        const std::vector<float> expected = interleaved.values();
        const auto split = isInverse ? complexFftRadixCoreInverseSplit_avx : complexFftRadixCoreForwardSplit_avx;

        for (std::size_t reOffset : kOffsets)
        {
            for (std::size_t imOffset : kOffsets)
            {
                SCOPED_TRACE("offsets " + std::to_string(reOffset) + ", " + std::to_string(imOffset));
                SplitArrays data(points, reOffset, imOffset);
                data.assign(reversed);
                // Even on aligned arrays the passes run in the work area.
                work.assign(poison);
                split(data.re.data(), data.im.data(), static_cast<std::int64_t>(points), tables.twiddles.data(),
                      work.data());
                EXPECT_TRUE(sameBits(data.interleaved(), expected));
                EXPECT_FALSE(sameBits(work.values(), poison));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, ComplexFftRadixCoreSplitAvx, ::testing::Range(12, 19), orderName);
} // namespace
} // namespace complexFftSplitAvxTest
