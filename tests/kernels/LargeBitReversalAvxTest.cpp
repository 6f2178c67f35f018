// The AVX large orders' input bit reversal and its pieces: the reversal of
// one tile by the swap-pair list at each alignment path, the permutation of
// whole arrays against a scalar bit reversal in place and out of place, the
// row copies and the checked byte copy.

#include "kernels/avx/LargeBitReversal.h"

#include "kernels/common/LargeBitReversal.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace largeBitReversalAvxTest
{
namespace
{
using realFftTest::AlignedFloats;

class LargeBitReversalAvxTest : public AvxKernelTest
{
};

std::int64_t reverseIndex(std::int64_t value, int bits)
{
    std::int64_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((value >> b) & 1) << (bits - 1 - b);
    return r;
}

std::vector<std::int32_t> swapList(int bits)
{
    std::vector<std::int32_t> list((std::size_t{1} << (bits > 2 ? bits - 2 : 0)) + 16);
    buildSwapPairList(bits, list.data());
    return list;
}

// Value i of count complex values: both floats tell i apart.
std::vector<float> numbered(std::int64_t count)
{
    std::vector<float> values(2 * static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
    {
        values[2 * i] = static_cast<float>(i);
        values[2 * i + 1] = -static_cast<float>(i) - 0.5f;
    }
    return values;
}

::testing::AssertionResult isBitReversed(const float* got, const std::vector<float>& in, int bits)
{
    const std::int64_t count = std::int64_t{1} << bits;
    for (std::int64_t i = 0; i < count; ++i)
    {
        const std::int64_t to = reverseIndex(i, bits);
        if (std::memcmp(got + 2 * to, &in[2 * i], 8) != 0)
            return ::testing::AssertionFailure() << "value " << i << " not at " << to;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult isBitReversed(const std::vector<float>& got, const std::vector<float>& in, int bits)
{
    return isBitReversed(got.data(), in, bits);
}

TEST_F(LargeBitReversalAvxTest, SwapListReversesAnEightBitArray)
{
    const std::vector<std::int32_t> list = swapList(8);
    const std::vector<float> in = numbered(256);
    AlignedFloats data(in.size());
    data.assign(in);
    bitReverseSwapListComplexInPlace_avx(data.data(), 256, list.data());
    EXPECT_TRUE(isBitReversed(data.values(), in, 8));
}

TEST_F(LargeBitReversalAvxTest, SwapListLeavesFewerThanFourValues)
{
    const std::vector<std::int32_t> list = swapList(2);
    for (std::int64_t count = 0; count < 4; ++count)
    {
        const std::vector<float> in = numbered(4);
        AlignedFloats data(in.size());
        data.assign(in);
        bitReverseSwapListComplexInPlace_avx(data.data(), count, list.data());
        EXPECT_TRUE(realFftTest::sameBits(data.values(), in)) << count;
    }
}

// The three alignment paths (16-, 8- and 4-byte aligned data) move the same
// values; a guard after the tile shows no stray write.
TEST_F(LargeBitReversalAvxTest, SwapListPathsOfEachAlignmentAgree)
{
    const std::vector<std::int32_t> list = swapList(12);
    const std::vector<float> in = numbered(4096);
    for (std::size_t offset : {0u, 8u, 4u, 12u, 20u})
    {
        SCOPED_TRACE(offset);
        GuardedBuffer data(in.size() * sizeof(float), offset);
        data.assign(in);
        bitReverseSwapListComplexInPlace_avx(data.as<float>(), 4096, list.data());
        EXPECT_TRUE(isBitReversed(data.values<float>(), in, 12));
        EXPECT_TRUE(data.guardsIntact());
    }
}

// Every class of order: 128 tiles with self-partner tiles (19), more tiles
// (20, 22), and the chunked copy before the in-place reversal (23); in place
// and out of place, at a 4-byte offset too, the source left alone.
TEST_F(LargeBitReversalAvxTest, WholeArraysInPlaceAndOutOfPlace)
{
    constexpr int kLargestOrder = 23;
    const std::size_t largest = std::size_t{2} << kLargestOrder;
    AlignedFloats data(largest, 4);
    AlignedFloats src(largest);
    AlignedFloats dst(largest, 4);
    AlignedFloats work(16384);
    for (int m : {19, 20, 22, kLargestOrder})
    {
        SCOPED_TRACE(m);
        const std::int64_t count = std::int64_t{1} << m;
        std::vector<std::int32_t> lists((std::size_t{1} << (m - 12)) + 1025 + 8);
        buildLargeBitReversal(m, 6, lists.data());
        const std::vector<float> in = numbered(count);
        const std::size_t bytes = in.size() * sizeof(float);

        std::memcpy(data.data(), in.data(), bytes);
        bitReverseLargeComplex_avx(data.data(), data.data(), m, lists.data(), work.data());
        EXPECT_TRUE(isBitReversed(data.data(), in, m)) << "in place";

        std::memcpy(src.data(), in.data(), bytes);
        bitReverseLargeComplex_avx(src.data(), dst.data(), m, lists.data(), work.data());
        EXPECT_TRUE(isBitReversed(dst.data(), in, m)) << "out of place";
        EXPECT_EQ(std::memcmp(src.data(), in.data(), bytes), 0);
    }
}

// 8-blocks to interleaved pairs, and rows gathered from and scattered to a
// stride, at 4-byte offsets.
TEST_F(LargeBitReversalAvxTest, RowCopies)
{
    constexpr int kRows = 5;
    constexpr int kWidth = 32;
    constexpr int kStride = 100;
    const std::vector<float> strided = numbered(kRows * kStride);
    AlignedFloats src(strided.size(), 4);
    src.assign(strided);
    AlignedFloats block(2 * kRows * kWidth, 4);
    gatherRows_avx(src.data() + 2 * 3, block.data(), kStride, kRows, kWidth);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 2 * kWidth; ++c)
            ASSERT_EQ(block[2 * r * kWidth + c], strided[2 * (r * kStride + 3) + c]) << r << " " << c;

    for (int interleave : {0, 1})
    {
        SCOPED_TRACE(interleave);
        AlignedFloats dst(strided.size(), 4);
        const std::vector<float> untouched(strided.size(), 9.0f);
        dst.assign(untouched);
        scatterRows_avx(dst.data() + 2 * 3, block.data(), kStride, kRows, kWidth, interleave);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kWidth; ++c)
            {
                // Value c of row r in the block: the 8-block c / 8 holds 8
                // real parts, then 8 imaginary parts.
                const std::size_t at = 2 * (r * kStride + 3 + c);
                const std::size_t blockStart = 2 * r * kWidth + 16 * (c / 8);
                const float re = interleave != 0 ? block[blockStart + c % 8] : block[2 * r * kWidth + 2 * c];
                const float im = interleave != 0 ? block[blockStart + 8 + c % 8] : block[2 * r * kWidth + 2 * c + 1];
                ASSERT_EQ(dst[at], re) << r << " " << c;
                ASSERT_EQ(dst[at + 1], im) << r << " " << c;
            }
        EXPECT_EQ(dst[2 * 3 - 1], 9.0f);
        EXPECT_EQ(dst[2 * (3 + kWidth)], 9.0f);
    }
}

TEST_F(LargeBitReversalAvxTest, CopyBytesChecksAndCopies)
{
    std::uint8_t byte = 0;
    EXPECT_EQ(copyBytes_avx(nullptr, &byte, 1), kernelNullPointer);
    EXPECT_EQ(copyBytes_avx(&byte, nullptr, 1), kernelNullPointer);
    EXPECT_EQ(copyBytes_avx(&byte, &byte, 0), kernelBadLength);
    EXPECT_EQ(copyBytes_avx(&byte, &byte, -1), kernelBadLength);

    for (int bytes : {1, 32767, 32768, 100000})
        for (std::size_t srcOffset : {0u, 3u})
            for (std::size_t dstOffset : {0u, 1u, 8u, 29u})
            {
                SCOPED_TRACE(::testing::Message() << bytes << " " << srcOffset << " " << dstOffset);
                GuardedBuffer src(static_cast<std::size_t>(bytes), srcOffset);
                GuardedBuffer dst(static_cast<std::size_t>(bytes), dstOffset);
                std::vector<std::uint8_t> in(static_cast<std::size_t>(bytes));
                for (std::size_t i = 0; i < in.size(); ++i)
                    in[i] = static_cast<std::uint8_t>(i * 7 + 1);
                src.assign(in);
                dst.fill(0);
                EXPECT_EQ(copyBytes_avx(src.data(), dst.data(), bytes), kernelOk);
                EXPECT_EQ(dst.values<std::uint8_t>(), in);
                EXPECT_TRUE(dst.guardsIntact());
            }
}
} // namespace
} // namespace largeBitReversalAvxTest
