// The SSE4 set's own real-FFT size query and set-up cases: its large-order
// size rule, the order it refuses beyond its range, the layout of
// its first radix order, its sine-table builder, and each table against an
// independent reading of its sine table where this set's layout differs
// from the AVX set's. What every set does alike is in RealFftSetupTest.cpp.

#include "kernels/sse4/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "tests/kernels/IndependentSine.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

namespace realFftSetupSse4Test
{
namespace
{
using namespace realFftTest;

// The large-order rule level by level: one level up to m = 25, two from 26.
TEST(RealFftQuerySizesSse4, LargeOrderRuleOfEachDepth)
{
    EXPECT_EQ(realFftLargeSizes_sse4(18).tables, 131104 + 1048576 + 262176);
    EXPECT_EQ(realFftLargeSizes_sse4(18).work, 131072);
    // m = 26: a level of 2^18 points (leaf 2^14) inside the top level.
    const std::int64_t inner = 131104 + 1048576;
    EXPECT_EQ(realFftLargeSizes_sse4(26).tables, inner + (std::int64_t{8} << 25) + (4 << 14) + 4128);
    EXPECT_EQ(realFftLargeSizes_sse4(26).work, 131072);
    for (int m = 7; m <= 30; ++m)
    {
        SCOPED_TRACE(m);
        const int split = m < 18 ? 0 : m < 20 ? 4 : 8;
        EXPECT_EQ(fftSplitTables_sse4.split[m], split);
        EXPECT_EQ(fftSplitTables_sse4.slab[m], split == 0 ? 0 : split + 6);
    }
}

// Order 30, beyond the set's range: the set-up and the transforms refuse it
// before writing anything.
TEST(RealFftSetupSse4, OrderThirtyIsRefused)
{
    std::vector<std::uint8_t> tables(4096, 0xAB);
    std::vector<std::uint8_t> init(4096, 0xAB);
    RealFftTables unwritten{};
    RealFftTables* record = &unwritten;
    EXPECT_EQ(realFftSetup_sse4(&record, 30, 8, 1, tables.data(), init.data()), kernelBadFftOrder);
    EXPECT_EQ(record, &unwritten);
    EXPECT_EQ(tables, std::vector<std::uint8_t>(4096, 0xAB));

    RealFftTables large{};
    large.iId = realFftTablesId;
    large.iOrder = 30;
    std::vector<float> src(8, 1.0f);
    std::vector<float> dst(8, 3.0f);
    EXPECT_EQ(realFftForward_sse4(src.data(), dst.data(), &large, nullptr), kernelBadFftOrder);
    EXPECT_EQ(realFftInverse_sse4(src.data(), dst.data(), &large, nullptr), kernelBadFftOrder);
    EXPECT_EQ(dst, std::vector<float>(8, 3.0f));
}

// Order 7: index at 136, radix table at 224 with 60 of its 64 complex slots
// written, the split tables at 736 and 992.
TEST(RealFftSetupSse4, LayoutOfOrderSeven)
{
    int tablesBytes = 0;
    int initBytes = 0;
    int workBytes = 0;
    ASSERT_EQ(realFftQuerySizes_sse4(7, 8, 1, &tablesBytes, &initBytes, &workBytes), kernelOk);
    AlignedFloats memory(static_cast<std::size_t>(tablesBytes) / 4);
    auto* bytes = reinterpret_cast<std::uint8_t*>(memory.data());
    std::memset(bytes, 0xAB, static_cast<std::size_t>(tablesBytes));
    RealFftTables* record = nullptr;
    ASSERT_EQ(realFftSetup_sse4(&record, 7, 8, 1, bytes, nullptr), kernelOk);
    ASSERT_EQ(reinterpret_cast<std::uint8_t*>(record), bytes);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(record->pBitReversal), bytes + 136);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(record->pRadixTwiddles), bytes + 224);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(record->pPostTwiddles), bytes + 736);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(record->pPreTwiddles), bytes + 992);
    EXPECT_EQ(record->pBitReversal[16], 0); // the index's 17 entries
    for (std::size_t i = 224 + 480; i < 736; ++i)
        ASSERT_EQ(bytes[i], 0xAB) << i; // the last 4 slots
}

// Order 11 builds 513 floats: entry 256 by sin, entry 257 by cos of the
// complementary angle. Up to order 10 the builder copies quarterSineTable.
TEST(RealFftSetupSse4, SineTableOfOrderElevenAndBelow)
{
    AlignedFloats table(520);
    const float* end = buildQuarterSineTable_sse4(11, table.data());
    EXPECT_EQ(end, table.data() + 520);
    const double delta = 2.0 * std::numbers::pi / 2048.0;
    EXPECT_EQ(floatBits(table[256]), floatBits(static_cast<float>(std::sin(256 * delta))));
    EXPECT_EQ(floatBits(table[257]), floatBits(static_cast<float>(std::cos(255 * delta))));
    EXPECT_EQ(table[512], 1.0f);

    AlignedFloats copied(72);
    EXPECT_EQ(buildQuarterSineTable_sse4(8, copied.data()), copied.data() + 72);
    for (int k = 0; k <= 64; ++k)
        EXPECT_EQ(floatBits(copied[k]), floatBits(quarterSineTable[4 * k])) << k;
}

// The passes after the first read off the table of passes by M, as (radix,
// sub-transform length): radix 4 before radix 8.
std::vector<std::pair<int, std::int64_t>> sse4PassPlan(int m)
{
    const std::vector<int> radices = [m]() -> std::vector<int> {
        switch (m)
        {
        case 4: return {4};
        case 5: return {8};
        case 6: return {4, 4};
        case 7: return {4, 8};
        case 8: return {8, 8};
        case 9: return {4, 4, 8};
        case 10: return {4, 8, 8};
        case 11: return {8, 8, 8};
        case 12: return {4, 4, 8, 8};
        case 17: return {8, 8, 8, 8, 8};
        default: break;
        }
        // The other orders continue the rule the table shows.
        std::vector<int> r(static_cast<std::size_t>((m - 2) % 3 == 1 ? 2 : (m - 2) % 3 == 2 ? 1 : 0), 4);
        for (int bits = 2 + 2 * static_cast<int>(r.size()); bits < m; bits += 3)
            r.push_back(8);
        return r;
    }();
    std::vector<std::pair<int, std::int64_t>> plan;
    std::int64_t length = 4;
    for (int radix : radices)
    {
        plan.push_back({radix, length});
        length *= radix;
    }
    EXPECT_EQ(length, std::int64_t{1} << m);
    return plan;
}

// Every section in blocks of 4 k: per leg j the 4 cos(2 pi j k / L), then
// the 4 -sin, each the sine table's value; M - 4 slots in all, the rest
// untouched.
TEST(RealFftTablesSse4, RadixSectionsInFourBlocks)
{
    for (int m = 4; m <= 17; ++m)
    {
        SCOPED_TRACE(m);
        const SineTable sineTable(m + 1);
        AlignedFloats twiddles(std::size_t{2} << m);
        std::memset(twiddles.data(), 0xAB, twiddles.size() * sizeof(float));
        const float* end = buildRadixTwiddles_sse4(m, sineTable.sine, sineTable.sineOrder, twiddles.data());
        EXPECT_EQ(end, twiddles.data() + (std::size_t{2} << m));
        const IndependentSine sine(sineTable.sine, sineTable.sineOrder);
        const std::int64_t resolution = std::int64_t{1} << sineTable.sineOrder;
        std::size_t at = 0;
        bool same = true;
        for (const auto& [radix, s] : sse4PassPlan(m))
        {
            EXPECT_EQ(radixPassRadix_sse4(m, static_cast<int>(std::log2(s))), radix);
            const std::int64_t length = radix * s;
            for (std::int64_t k0 = 0; k0 < s; k0 += 4)
                for (int j = 1; j < radix; ++j)
                {
                    for (std::int64_t i = 0; i < 4; ++i)
                    {
                        const std::int64_t t = j * (k0 + i) * (resolution / length);
                        same = same && floatBits(twiddles[at + i]) == floatBits(sine.cos(t));
                        same = same && floatBits(twiddles[at + 4 + i]) == floatBits(0.0f - sine.sin(t));
                    }
                    at += 8;
                }
        }
        EXPECT_TRUE(same);
        EXPECT_EQ(at, (std::size_t{2} << m) - 8);
        for (std::size_t i = at; i < at + 8; ++i)
            EXPECT_EQ(floatBits(twiddles[i]), 0xABABABABu);
    }
}

// The split tables hold the AVX set's values: one-level through order 20
// (N/4 pairs), two-level from 21 (1024 fine pairs, fine pair 0 for k = 2,
// then N/4096 coarse pairs, the first (1, +0)).
TEST(RealFftTablesSse4, SplitTablesOneLevelTo20TwoLevelFrom21)
{
    for (int order : {20, 21})
    {
        SCOPED_TRACE(order);
        const SineTable sineTable(order);
        const IndependentSine sine(sineTable.sine, order);
        const std::int64_t n = std::int64_t{1} << order;
        const std::int64_t pairs = order == 20 ? n / 4 : 1024 + n / 4096;
        AlignedFloats post(static_cast<std::size_t>(2 * pairs) + 8);
        AlignedFloats pre(static_cast<std::size_t>(2 * pairs) + 8);
        EXPECT_EQ(buildForwardPostTwiddles_sse4(order, sineTable.sine, order, post.data()), post.data() + 2 * pairs);
        EXPECT_EQ(buildInversePreTwiddles_sse4(order, sineTable.sine, order, pre.data()), pre.data() + 2 * pairs);
        bool same = true;
        for (std::int64_t e = 0; e < pairs; ++e)
        {
            const std::int64_t k = order == 20 || e < 1024 ? ((e & 1) == 0 ? e + 2 : e) : 1024 * (e - 1024);
            const float c = sine.cos(k);
            const float s = sine.sin(k);
            if (order == 20)
            {
                same = same && floatBits(post[2 * e]) == floatBits(0.5f * c);
                same = same &&
                       floatBits(post[2 * e + 1]) == floatBits(static_cast<float>(0.5 - 0.5 * static_cast<double>(s)));
            }
            else
            {
                same = same && floatBits(post[2 * e]) == floatBits(c);
                same = same && floatBits(post[2 * e + 1]) == floatBits(0.0f - s);
            }
            same = same && floatBits(pre[2 * e]) == floatBits(c);
            same = same && floatBits(pre[2 * e + 1]) == floatBits(0.0f - s);
        }
        EXPECT_TRUE(same);
        if (order == 21)
        {
            EXPECT_EQ(post[2048], 1.0f);
            EXPECT_EQ(floatBits(post[2049]), 0u);
        }
    }
}

TEST(RealFftSetupSse4, ZeroBytesChecksThenClears)
{
    std::vector<std::uint8_t> bytes(200, 0xAB);
    EXPECT_EQ(zeroBytes_sse4(nullptr, 10), kernelNullPointer);
    EXPECT_EQ(zeroBytes_sse4(bytes.data(), 0), kernelBadLength);
    EXPECT_EQ(zeroBytes_sse4(bytes.data(), -1), kernelBadLength);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(200, 0xAB));
    EXPECT_EQ(zeroBytes_sse4(bytes.data() + 3, 136), kernelOk);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], i >= 3 && i < 139 ? 0 : 0xAB) << i;
}
} // namespace
} // namespace realFftSetupSse4Test
