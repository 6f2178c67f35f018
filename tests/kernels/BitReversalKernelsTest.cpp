// The bit-reversal permutations of every set, for elements of 4, 8 and 16
// bytes, against a scalar reversal of the index bits: every member on
// 0..N-1 at every alignment, twice to restore; the sizes that need no table;
// the index-driven copies on both sides of the size where they change the
// side they walk. And the SSE sets' split row copies against the 4-block
// layout, leaving the gaps between rows alone.

#include "kernels/common/FftSharedTables.h"
#include "kernels/common/LargeBitReversal.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bitReversalKernelsTest
{
namespace
{
class BitReversalKernels : public KernelSetTest
{
protected:
    std::vector<BitReversalKernel> kernels() const
    {
        const BitReversalFamily& family = set().bitReversal;
        return {family.kernels, family.kernels + family.count};
    }
};

std::int64_t reverseBits(std::int64_t i, int bits)
{
    std::int64_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((i >> b) & 1) << (bits - 1 - b);
    return r;
}

// Element i as 4-byte words that no other element holds: i itself in its
// first word, so that 4-byte elements read as 0, 1, 2 ...
void appendElement(std::vector<std::uint32_t>& out, std::int64_t i, int elementBytes)
{
    for (int w = 0; w < elementBytes / 4; ++w)
        out.push_back(static_cast<std::uint32_t>(i + (w << 24)));
}

// Elements 0..n-1.
std::vector<std::uint32_t> numbered(std::int64_t n, int elementBytes)
{
    std::vector<std::uint32_t> out;
    for (std::int64_t i = 0; i < n; ++i)
        appendElement(out, i, elementBytes);
    return out;
}

// out[j] = in[rev(j)], element by element.
std::vector<std::uint32_t> reversed(const std::vector<std::uint32_t>& in, int bits, int elementBytes)
{
    const std::size_t words = static_cast<std::size_t>(elementBytes / 4);
    std::vector<std::uint32_t> out(in.size());
    for (std::int64_t j = 0; j < (std::int64_t{1} << bits); ++j)
        std::memcpy(&out[static_cast<std::size_t>(j) * words],
                    &in[static_cast<std::size_t>(reverseBits(j, bits)) * words], elementBytes);
    return out;
}

// The table the kernel is driven by, built for 2^bits elements.
std::vector<std::int32_t> tableFor(const BitReversalKernel& kernel, int bits)
{
    std::vector<std::int32_t> table((std::size_t{1} << (bits > 2 ? bits - 2 : 0)) + 16);
    if (kernel.byIndex)
        buildBitReversalIndex(bits, table.data());
    else
        buildSwapPairList(bits, table.data());
    return table;
}

// Success when the buffer holds the words; else names the first word that
// differs (a whole array would drown the message).
::testing::AssertionResult holds(const GuardedBuffer& buffer, const std::vector<std::uint32_t>& words)
{
    const std::vector<std::uint32_t> actual = buffer.values<std::uint32_t>();
    for (std::size_t i = 0; i < words.size(); ++i)
        if (actual[i] != words[i])
            return ::testing::AssertionFailure() << "word " << i << " is " << actual[i] << ", not " << words[i];
    return ::testing::AssertionSuccess();
}

GuardedBuffer holding(const std::vector<std::uint32_t>& words, std::size_t offset)
{
    GuardedBuffer buffer(words.size() * 4, offset);
    buffer.assign(words);
    return buffer;
}

// A table whose first byte lies on an inaccessible page: a kernel that
// reads it faults.
const std::int32_t* poisonedTable()
{
    static const GuardedBuffer nothing(0, 0);
    return nothing.as<const std::int32_t>();
}

void permute(const BitReversalKernel& kernel, const GuardedBuffer& src, const GuardedBuffer& dst, std::int64_t n,
             const std::int32_t* table)
{
    if (kernel.inPlace != nullptr)
        kernel.inPlace(dst.data(), n, table);
    else
        kernel.copy(src.data(), dst.data(), n, table);
}
} // namespace

// Every member on 0..N-1 for N = 8 (4 by the swap list) to 1024, at each
// 4-byte offset of the 32-byte grid (copies with the destination on the
// same, the other 16-byte half and the next 4-byte offset): the reversal,
// and the input again after a second application; a copy's source
// unchanged; nothing written around the arrays.
TEST_P(BitReversalKernels, EveryMemberReversesAndRestoresAtEveryAlignment)
{
    for (const BitReversalKernel& kernel : kernels())
        for (int bits = kernel.byIndex ? 3 : 2; bits <= 10; ++bits)
        {
            const std::int64_t n = std::int64_t{1} << bits;
            const std::vector<std::int32_t> table = tableFor(kernel, bits);
            const std::vector<std::uint32_t> input = numbered(n, kernel.elementBytes);
            const std::vector<std::uint32_t> expected = reversed(input, bits, kernel.elementBytes);
            const std::vector<std::uint32_t> unwritten(input.size(), 0xDEADBEEF);
            for (std::size_t offset = 0; offset < 32; offset += 4)
            {
                const bool inPlace = kernel.inPlace != nullptr;
                for (std::size_t shift : inPlace ? std::vector<std::size_t>{0} : std::vector<std::size_t>{0, 16, 4})
                {
                    SCOPED_TRACE(::testing::Message() << kernel.name << ", N " << n << ", offset " << offset
                                                      << ", destination shift " << shift);
                    const GuardedBuffer src = holding(input, offset);
                    const GuardedBuffer dst = holding(inPlace ? input : unwritten, (offset + shift) % 32);
                    const GuardedBuffer back = holding(unwritten, offset);
                    permute(kernel, src, dst, n, table.data());
                    ASSERT_TRUE(holds(dst, expected));
                    permute(kernel, dst, inPlace ? dst : back, n, table.data());
                    ASSERT_TRUE(holds(inPlace ? dst : back, input));
                    EXPECT_TRUE(holds(src, input));
                    EXPECT_TRUE(src.guardsIntact());
                    EXPECT_TRUE(dst.guardsIntact());
                    EXPECT_TRUE(back.guardsIntact());
                }
            }
        }
}

// The sizes below the first tile or the first list entry, with a table no
// kernel can read: the index-driven members exchange 8 elements by a fixed
// pattern; the in-place swap-list members leave 1 to 3 elements as they are;
// the swap-list copies copy 1 and 2 elements and exchange the middle of 4.
TEST_P(BitReversalKernels, SmallSizesNeedNoTable)
{
    struct Case
    {
        bool byIndex;
        bool inPlace;
        std::int64_t n;
        std::vector<std::uint32_t> expected;
    };
    const Case cases[] = {
        {true, true, 8, {0, 4, 2, 6, 1, 5, 3, 7}},
        {true, false, 8, {0, 4, 2, 6, 1, 5, 3, 7}},
        {false, true, 1, {0}},
        {false, true, 2, {0, 1}},
        {false, true, 3, {0, 1, 2}},
        {false, false, 1, {0}},
        {false, false, 2, {0, 1}},
        {false, false, 4, {0, 2, 1, 3}},
    };
    for (const BitReversalKernel& kernel : kernels())
        for (const Case& c : cases)
        {
            if (c.byIndex != kernel.byIndex || c.inPlace != (kernel.inPlace != nullptr))
                continue;
            SCOPED_TRACE(::testing::Message() << kernel.name << ", N " << c.n);
            std::vector<std::uint32_t> expected;
            for (std::uint32_t i : c.expected)
                appendElement(expected, i, kernel.elementBytes);
            const std::vector<std::uint32_t> input = numbered(c.n, kernel.elementBytes);
            const GuardedBuffer src = holding(input, 4);
            const GuardedBuffer dst = holding(std::vector<std::uint32_t>(input.size(), 0xDEADBEEF), 8);
            permute(kernel, src, c.inPlace ? src : dst, c.n, poisonedTable());
            EXPECT_TRUE(holds(c.inPlace ? src : dst, expected));
            EXPECT_TRUE(src.guardsIntact());
            EXPECT_TRUE(dst.guardsIntact());
        }
}

// The index-driven copies walk the source tiles up to 131072 elements of 4
// bytes and 65536 of 8 and 16 bytes, and fill the destination above: the
// same reversal on both sides, aligned and not, the source unchanged.
TEST_P(BitReversalKernels, IndexCopiesReverseOnBothSidesOfTheirWalkChange)
{
    for (const BitReversalKernel& kernel : kernels())
    {
        if (!kernel.byIndex || kernel.copy == nullptr)
            continue;
        const std::int64_t walkChange = kernel.elementBytes == 4 ? 131072 : 65536;
        for (std::int64_t n : {walkChange, 2 * walkChange})
        {
            int bits = 0;
            while ((std::int64_t{1} << bits) < n)
                ++bits;
            const std::vector<std::int32_t> index = tableFor(kernel, bits);
            const std::vector<std::uint32_t> input = numbered(n, kernel.elementBytes);
            const std::vector<std::uint32_t> expected = reversed(input, bits, kernel.elementBytes);
            for (std::size_t offset : {std::size_t{0}, std::size_t{4}})
            {
                SCOPED_TRACE(::testing::Message() << kernel.name << ", N " << n << ", offset " << offset);
                const GuardedBuffer src = holding(input, offset);
                GuardedBuffer dst(input.size() * 4, 16 + offset);
                kernel.copy(src.data(), dst.data(), n, index.data());
                EXPECT_TRUE(holds(dst, expected));
                EXPECT_TRUE(holds(src, input));
                EXPECT_TRUE(dst.guardsIntact());
            }
        }
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(BitReversalKernels, bitReversal.kernels);

class SplitRowCopies : public KernelSetTest
{
};

// Rows of split complex values gathered into 4-blocks and scattered into
// other arrays: the blocks hold each row's four real parts, then its four
// imaginary parts; the rows come back; the floats between iCols and iStride
// of each row keep what they held. The planar arrays on and off the 16-byte
// grid, with strides that keep the rows aligned and strides that do not.
TEST_P(SplitRowCopies, GatherThenScatterLeavesTheGapsAlone)
{
    constexpr int kRows = 5;
    constexpr int kCols = 24;
    for (std::int64_t stride : {std::int64_t{24}, std::int64_t{32}, std::int64_t{27}})
        for (std::size_t reOffset : {0u, 4u, 16u})
            for (std::size_t imOffset : {0u, 8u, 12u})
            {
                SCOPED_TRACE(::testing::Message() << "stride " << stride << ", real parts at " << reOffset
                                                  << ", imaginary parts at " << imOffset);
                const auto floats = static_cast<std::size_t>(stride * (kRows - 1) + kCols);
                std::vector<float> re(floats);
                std::vector<float> im(floats);
                for (std::size_t i = 0; i < floats; ++i)
                {
                    re[i] = static_cast<float>(i) + 0.25f;
                    im[i] = -static_cast<float>(i) - 0.5f;
                }
                GuardedBuffer srcRe(floats * 4, reOffset);
                GuardedBuffer srcIm(floats * 4, imOffset);
                srcRe.assign(re);
                srcIm.assign(im);
                GuardedBuffer blocks(2 * kRows * kCols * 4, 16);
                set().splitRowCopy.gather(srcRe.as<float>(), srcIm.as<float>(), blocks.as<float>(), stride, kRows,
                                          kCols);
                std::vector<float> expectedBlocks(2 * kRows * kCols);
                for (int r = 0; r < kRows; ++r)
                    for (int c = 0; c < kCols; ++c)
                    {
                        const std::size_t block = static_cast<std::size_t>(2 * kCols * r + 8 * (c / 4) + c % 4);
                        expectedBlocks[block] = re[static_cast<std::size_t>(r * stride + c)];
                        expectedBlocks[block + 4] = im[static_cast<std::size_t>(r * stride + c)];
                    }
                EXPECT_EQ(blocks.values<float>(), expectedBlocks);
                EXPECT_TRUE(blocks.guardsIntact());

                const std::vector<float> gapsRe(floats, 7.0f);
                const std::vector<float> gapsIm(floats, -7.0f);
                GuardedBuffer dstRe(floats * 4, reOffset);
                GuardedBuffer dstIm(floats * 4, imOffset);
                dstRe.assign(gapsRe);
                dstIm.assign(gapsIm);
                set().splitRowCopy.scatter(dstRe.as<float>(), dstIm.as<float>(), blocks.as<float>(), stride, kRows,
                                           kCols);
                std::vector<float> expectedRe = gapsRe;
                std::vector<float> expectedIm = gapsIm;
                for (int r = 0; r < kRows; ++r)
                    for (int c = 0; c < kCols; ++c)
                    {
                        const auto i = static_cast<std::size_t>(r * stride + c);
                        expectedRe[i] = re[i];
                        expectedIm[i] = im[i];
                    }
                EXPECT_EQ(dstRe.values<float>(), expectedRe);
                EXPECT_EQ(dstIm.values<float>(), expectedIm);
                EXPECT_EQ(srcRe.values<float>(), re);
                EXPECT_EQ(srcIm.values<float>(), im);
                EXPECT_TRUE(dstRe.guardsIntact());
                EXPECT_TRUE(dstIm.guardsIntact());
            }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(SplitRowCopies, splitRowCopy.gather);
} // namespace bitReversalKernelsTest
