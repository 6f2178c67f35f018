// The shared builders of the large orders' bit-reversal data: the swap-pair
// list of a tile and the tile list in front of it.

#include "kernels/common/LargeBitReversal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace largeBitReversalListsTest
{
namespace
{
std::int64_t reversedBits(std::int64_t value, int bits)
{
    std::int64_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((value >> b) & 1) << (bits - 1 - b);
    return r;
}

constexpr std::int32_t kGuard = -7;

// The first 32-byte boundary at or after p.
const std::int32_t* alignedAtOrAfter(const std::int32_t* p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return p + ((32 - (address & 31)) & 31) / sizeof(std::int32_t);
}

TEST(FftSharedTables, SwapPairListOfTwelveBits)
{
    std::vector<std::int32_t> list(1100, kGuard);
    const std::int32_t* end = buildSwapPairList(12, list.data());
    EXPECT_EQ(end, alignedAtOrAfter(list.data() + 1025));

    // 496 pairs (4k, 4 rev10(k)) for k < rev10(k) in increasing k.
    std::size_t at = 0;
    std::int64_t previous = 0;
    for (std::int64_t k = 1; k < 1024; ++k)
    {
        if (k < reversedBits(k, 10))
        {
            ASSERT_EQ(list[at], 4 * k) << at;
            ASSERT_EQ(list[at + 1], 4 * reversedBits(k, 10)) << at;
            EXPECT_GT(k, previous);
            previous = k;
            at += 2;
        }
    }
    EXPECT_EQ(at, 2u * 496);
    EXPECT_EQ(list[at], 0);
    // Then the 31 singles (k = rev10(k), k >= 1) in decreasing k.
    ++at;
    std::int64_t expectedSingle = 1023;
    for (; at < 1024; ++at)
    {
        while (reversedBits(expectedSingle, 10) != expectedSingle)
            --expectedSingle;
        EXPECT_EQ(list[at], 4 * expectedSingle) << at;
        --expectedSingle;
    }
    EXPECT_EQ(at, 2u * 496 + 1 + 31);
    EXPECT_EQ(list[1024], 0);
    for (std::size_t i = 1025; i < list.size(); ++i)
        ASSERT_EQ(list[i], kGuard) << i;
}

TEST(FftSharedTables, SwapPairListOfFewBits)
{
    for (int bits : {0, 1})
    {
        std::int32_t list[4] = {kGuard, kGuard, kGuard, kGuard};
        EXPECT_EQ(buildSwapPairList(bits, list), list);
        for (std::int32_t entry : list)
            EXPECT_EQ(entry, kGuard);
    }
    // Two bits: no pair, no single; the 0 after the pairs is entry K = 1's
    // neighbour.
    std::int32_t two[4] = {kGuard, kGuard, kGuard, kGuard};
    buildSwapPairList(2, two);
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[1], 0);
    EXPECT_EQ(two[2], kGuard);
}

TEST(FftSharedTables, LargeBitReversalOfOrder19)
{
    std::vector<std::int32_t> list(128 + 1025 + 16, kGuard);
    const std::int32_t* end = buildLargeBitReversal(19, 6, list.data());
    for (std::int64_t t = 0; t < 128; ++t)
        EXPECT_EQ(list[t], 64 * reversedBits(t, 7)) << t;
    std::vector<std::int32_t> swapList(1025 + 16, kGuard);
    buildSwapPairList(12, swapList.data());
    for (std::size_t i = 0; i < 1025; ++i)
        ASSERT_EQ(list[128 + i], swapList[i]) << i;
    EXPECT_EQ(list[128 + 1025], kGuard);
    EXPECT_EQ(end, alignedAtOrAfter(list.data() + 128 + 1025));
}
} // namespace
} // namespace largeBitReversalListsTest
