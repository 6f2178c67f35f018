// The SSE4 set's real-FFT size query and set-up: its byte counts as data,
// the orders it refuses until its large-order FFT, the record's header and
// placement, and each table against an independent reading of its sine
// table where this set's layout differs from the AVX set's.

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

namespace
{
using namespace realFftTest;

Record sse4Record(int order, int flag = fftScaleNone)
{
    return Record(realFftQuerySizes_sse4, realFftSetup_sse4, order, flag);
}

struct Sse4Sizes
{
    int order;
    int tables;
    int init;
    int work;
};

TEST(RealFftQuerySizesSse4, ByteCountsOfEveryClassOfOrder)
{
    const Sse4Sizes expected[] = {
        {0, 168, 0, 0},
        {4, 168, 0, 0},
        {5, 320, 0, 0},
        {6, 448, 0, 0},
        {7, 1344, 0, 544},
        {10, 8960, 0, 4128},
        {11, 17664, 2112, 8224},
        {18, 2228480, 262208, 1048608},
        {19, 3539200, 524352, 131104},
        {20, 6558464, 1048640, 262176},
        {21, 4257024, 2097216, 131104},
        {29, 1080348928, 536870976, 131104},
    };
    for (const Sse4Sizes& row : expected)
    {
        SCOPED_TRACE(row.order);
        for (int flag : {1, 2, 4, 8})
        {
            int tables = -1;
            int init = -1;
            int work = -1;
            ASSERT_EQ(realFftQuerySizes_sse4(row.order, flag, 0, &tables, &init, &work), kernelOk);
            EXPECT_EQ(tables, row.tables);
            EXPECT_EQ(init, row.init);
            EXPECT_EQ(work, row.work);
        }
    }
}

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

// Orders 19 to 29 are queried but not yet served: the set-up and the
// transforms refuse them before writing anything.
TEST(RealFftSetupSse4, LargeOrdersAreRefused)
{
    std::vector<std::uint8_t> tables(4096, 0xAB);
    std::vector<std::uint8_t> init(4096, 0xAB);
    RealFftTables unwritten{};
    RealFftTables* record = &unwritten;
    for (int order : {19, 29})
    {
        EXPECT_EQ(realFftSetup_sse4(&record, order, 8, 1, tables.data(), init.data()), kernelBadFftOrder);
        EXPECT_EQ(record, &unwritten);
    }
    EXPECT_EQ(tables, std::vector<std::uint8_t>(4096, 0xAB));

    RealFftTables large{};
    large.iId = realFftTablesId;
    large.iOrder = 19;
    std::vector<float> src(8, 1.0f);
    std::vector<float> dst(8, 3.0f);
    EXPECT_EQ(realFftForward_sse4(src.data(), dst.data(), &large, nullptr), kernelBadFftOrder);
    EXPECT_EQ(realFftInverse_sse4(src.data(), dst.data(), &large, nullptr), kernelBadFftOrder);
    EXPECT_EQ(dst, std::vector<float>(8, 3.0f));
}

// A failed set-up leaves the record without the identifier (the flag's
// refusal after the header is cleared, the missing init memory after the
// header is filled) and *ppTables as it was.
TEST(RealFftSetupSse4, FailedSetUpLeavesNoUsableRecord)
{
    std::vector<std::uint8_t> tables(20000, 0xAB);
    std::vector<std::uint8_t> init(4096, 0xAB);
    auto* header = reinterpret_cast<RealFftTables*>(
        tables.data() + ((32 - (reinterpret_cast<std::uintptr_t>(tables.data()) & 31)) & 31));
    RealFftTables unwritten{};
    RealFftTables* record = &unwritten;

    EXPECT_EQ(realFftSetup_sse4(&record, 10, 16, 3, tables.data(), init.data()), kernelBadFftFlag);
    EXPECT_EQ(header->iId, 0);
    EXPECT_EQ(header->iOrder, 10);
    EXPECT_EQ(header->iHint, 3);
    EXPECT_EQ(header->iScaleForward, 0);
    EXPECT_EQ(header->pPostTwiddles, nullptr);
    EXPECT_EQ(record, &unwritten);

    EXPECT_EQ(realFftSetup_sse4(&record, 11, fftScaleBothSqrt, 1, tables.data(), nullptr), kernelNullPointer);
    EXPECT_EQ(header->iId, 0);
    EXPECT_EQ(header->iScaleForward, 1);
    EXPECT_EQ(header->iScaleInverse, 1);
    EXPECT_EQ(record, &unwritten);

    EXPECT_EQ(realFftSetup_sse4(&record, 10, 8, 1, tables.data(), nullptr), kernelOk);
    EXPECT_EQ(record, header);
}

// The header of every served order and scaling, and the placement of each
// class of order: 0-4 nothing, 5-6 the split steps' tables from the first
// 32-byte boundary after the header, 7-18 the bit-reversal index right
// after it, then the radix twiddles. The radix orders need R32(8 M) work
// bytes.
TEST(RealFftSetupSse4, HeaderAndPlacementOfEveryOrderAndScaling)
{
    for (int order = 0; order <= 18; ++order)
    {
        SCOPED_TRACE(order);
        const float n = static_cast<float>(1 << order);
        for (int flag : {1, 2, 4, 8})
        {
            SCOPED_TRACE(flag);
            const Record record = sse4Record(order, flag);
            ASSERT_EQ(record.status, kernelOk);
            const RealFftTables& r = *record.get();
            const auto* start = reinterpret_cast<const std::uint8_t*>(&r);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&r) & 31, 0u);
            EXPECT_EQ(r.iId, realFftTablesId);
            EXPECT_EQ(r.iOrder, order);
            EXPECT_EQ(r.iHint, 1);
            EXPECT_EQ(r.iReserved, 0);
            EXPECT_EQ(r.iScaleForward, flag == 1 || flag == 4 ? 1 : 0);
            EXPECT_EQ(r.iScaleInverse, flag == 2 || flag == 4 ? 1 : 0);
            EXPECT_EQ(r.pReserved0, nullptr);
            EXPECT_EQ(r.pFallbackTwiddles, nullptr);
            EXPECT_EQ(r.pReserved1, nullptr);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(r.apReserved[i], nullptr);
                EXPECT_EQ(r.apLevelTwiddles[i], nullptr);
            }
            if (flag == 8)
                EXPECT_EQ(floatBits(r.fScale), 0u);
            else if (flag == 4)
                EXPECT_NEAR(r.fScale, 1.0 / std::sqrt(static_cast<double>(n)), std::ldexp(r.fScale, -20));
            else
                EXPECT_EQ(r.fScale, 1.0f / n);

            const std::int64_t pairs = (std::int64_t{1} << order) / 4;
            if (order >= 7)
            {
                EXPECT_EQ(r.iWorkBytes, 4 << order);
                EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(r.pBitReversal), start + 136);
                const auto indexEnd = 136 + 4 * ((std::int64_t{1} << (order - 3)) + 1);
                EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(r.pRadixTwiddles), start + ((indexEnd + 31) & ~31));
                EXPECT_EQ(r.pPostTwiddles, r.pRadixTwiddles + (std::int64_t{1} << order));
            }
            else
            {
                EXPECT_EQ(r.iWorkBytes, 0);
                EXPECT_EQ(r.pBitReversal, nullptr);
                EXPECT_EQ(r.pRadixTwiddles, nullptr);
                if (order >= 5)
                    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(r.pPostTwiddles), start + 160);
                else
                    EXPECT_EQ(r.pPostTwiddles, nullptr);
            }
            if (order >= 5)
                EXPECT_EQ(r.pPreTwiddles, r.pPostTwiddles + 2 * ((8 * pairs + 31) / 32 * 32) / 8);
            else
                EXPECT_EQ(r.pPreTwiddles, nullptr);
        }
    }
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

// Tables memory 8 bytes past a 32-byte boundary: the record 24 bytes on.
TEST(RealFftSetupSse4, RecordAtTheFirst32ByteBoundary)
{
    AlignedFloats memory(2048);
    auto* bytes = reinterpret_cast<std::uint8_t*>(memory.data());
    RealFftTables* record = nullptr;
    ASSERT_EQ(realFftSetup_sse4(&record, 9, 8, 1, bytes + 8, nullptr), kernelOk);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(record), bytes + 32);
}

// Order 10 reads quarterSineTable with stride 1: the pair of k = 1 (stored
// second) from entries 255 and 1.
TEST(RealFftSetupSse4, SplitPairOfOrderTenFromTheStaticTable)
{
    const Record record = sse4Record(10);
    ASSERT_EQ(record.status, kernelOk);
    const float* post = record.get()->pPostTwiddles;
    const float* pre = record.get()->pPreTwiddles;
    EXPECT_EQ(floatBits(post[2]), floatBits(0.5f * quarterSineTable[255]));
    EXPECT_EQ(floatBits(post[3]), floatBits(static_cast<float>(0.5 - 0.5 * static_cast<double>(quarterSineTable[1]))));
    EXPECT_EQ(floatBits(pre[2]), floatBits(quarterSineTable[255]));
    EXPECT_EQ(floatBits(pre[3]), floatBits(0.0f - quarterSineTable[1]));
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
