// The real FFT's size query and set-up: every set's check order of the
// query and the set-up, and the fit of every table in memory of the queried
// sizes at any alignment; the AVX set's byte counts as data, the record's
// header, and each table against an independent reading of its sine table.

#include "kernels/avx/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "tests/kernels/IndependentSine.h"
#include "tests/kernels/RealFftModel.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace realFftSetupTest
{
namespace
{
using namespace realFftTest;

class RealFftSetupAvx : public AvxKernelTest
{
};

// Every set's query checks its arguments in one order.
class RealFftQuerySizes : public KernelSetTest
{
};

TEST_P(RealFftQuerySizes, ChecksInOrder)
{
    const auto querySizes = set().realFft.querySizes;
    int a = 0;
    int b = 0;
    int c = 0;
    EXPECT_EQ(querySizes(-1, 8, 1, nullptr, nullptr, nullptr), kernelBadFftOrder);
    EXPECT_EQ(querySizes(31, 8, 1, &a, &b, &c), kernelBadFftOrder);
    EXPECT_EQ(querySizes(10, 8, 1, nullptr, &b, &c), kernelNullPointer);
    EXPECT_EQ(querySizes(10, 8, 1, &a, nullptr, &c), kernelNullPointer);
    EXPECT_EQ(querySizes(10, 8, 1, &a, &b, nullptr), kernelNullPointer);
    EXPECT_EQ(querySizes(30, 3, 1, nullptr, &b, &c), kernelNullPointer);
    for (int flag : {-1, 0, 3, 5, 6, 7, 9, 16})
        EXPECT_EQ(querySizes(10, flag, 1, &a, &b, &c), kernelBadFftFlag) << flag;
    EXPECT_EQ(querySizes(30, 3, 1, &a, &b, &c), kernelBadFftFlag);
    EXPECT_EQ(querySizes(30, 8, 1, &a, &b, &c), kernelBadFftOrder);
}

struct Sizes
{
    int order;
    int tables;
    int init;
    int work;
};

// Each set's byte counts of every class of order, for every scaling flag:
// the codelet orders, the split steps' orders, the radix orders, the large
// orders (the AVX set's tile lists from order 20, the SSE sets' query of
// the orders they do not serve yet).
TEST_P(RealFftQuerySizes, ByteCountsOfEveryClassOfOrder)
{
    const std::map<std::string, std::vector<Sizes>> bySet = {
        {"avx",
         {
             {0, 168, 0, 0},
             {1, 168, 0, 0},
             {2, 168, 0, 0},
             {3, 168, 0, 0},
             {4, 168, 0, 0},
             {5, 320, 0, 0},
             {7, 704, 0, 0},
             {8, 2432, 0, 1056},
             {10, 8960, 0, 4128},
             {11, 17664, 2112, 8224},
             {13, 69888, 8256, 32800},
             {19, 2377984, 524352, 2097184},
             {20, 2384640, 1048640, 262176},
             {29, 1080840448, 536870976, 524320},
         }},
        {"sse4",
         {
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
         }},
        {"sse3",
         {
             {0, 168, 0, 0},
             {1, 168, 0, 0},
             {4, 168, 0, 0},
             {5, 320, 0, 0},
             {6, 448, 0, 0},
             {7, 1344, 0, 544},
             {10, 8960, 0, 4128},
             {11, 17664, 2112, 8224},
             {17, 1114368, 131136, 524320},
             {18, 1769728, 262208, 65568},
             {19, 1460480, 524352, 131104}, // fewer table bytes than order 18: two-level split tables
             {21, 4748544, 2097216, 524320},
             {29, 1080840448, 536870976, 524320},
         }},
    };
    const auto rows = bySet.find(set().name);
    ASSERT_NE(rows, bySet.end()) << "no byte counts written down for the " << set().name << " set";
    for (const Sizes& row : rows->second)
    {
        SCOPED_TRACE(row.order);
        for (int flag : {1, 2, 4, 8})
        {
            int tables = -1;
            int init = -1;
            int work = -1;
            ASSERT_EQ(set().realFft.querySizes(row.order, flag, 0, &tables, &init, &work), kernelOk);
            EXPECT_EQ(tables, row.tables);
            EXPECT_EQ(init, row.init);
            EXPECT_EQ(work, row.work);
        }
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(RealFftQuerySizes, realFft.querySizes);

// Every set's set-up checks its arguments in one order and leaves no record
// a transform accepts when it fails.
class RealFftSetup : public KernelSetTest
{
};

TEST_P(RealFftSetup, ChecksInOrderAndNoUsableRecordOnFailure)
{
    const auto setup = set().realFft.setup;
    std::vector<std::uint8_t> tables(20000, 0xAB);
    RealFftTables unwritten{};
    RealFftTables* record = &unwritten;

    EXPECT_EQ(setup(nullptr, 10, 8, 1, tables.data(), nullptr), kernelNullPointer);
    EXPECT_EQ(setup(&record, 30, 3, 1, tables.data(), nullptr), kernelBadFftOrder);
    EXPECT_EQ(setup(&record, 30, 8, 1, tables.data(), nullptr), kernelBadFftOrder);
    EXPECT_EQ(setup(&record, -1, 8, 1, tables.data(), nullptr), kernelBadFftOrder);
    EXPECT_EQ(setup(&record, 10, 8, 1, nullptr, nullptr), kernelNullPointer);

    // The flag is refused after the header is cleared and iOrder and iHint
    // written.
    auto* header = reinterpret_cast<RealFftTables*>(
        tables.data() + ((32 - (reinterpret_cast<std::uintptr_t>(tables.data()) & 31)) & 31));
    std::vector<std::uint8_t> init(4096, 0xAB);
    for (int flag : {5, 16})
    {
        SCOPED_TRACE(flag);
        EXPECT_EQ(setup(&record, 10, flag, 7, tables.data(), init.data()), kernelBadFftFlag);
        EXPECT_EQ(header->iId, 0);
        EXPECT_EQ(header->iOrder, 10);
        EXPECT_EQ(header->iHint, 7);
        EXPECT_EQ(header->iWorkBytes, 0);
        EXPECT_EQ(header->iScaleForward, 0);
        EXPECT_EQ(header->pPostTwiddles, nullptr);
        EXPECT_EQ(record, &unwritten);
    }

    // Above order 10 the sine table needs the init memory; the header, its
    // scaling written, is left without the identifier a transform asks for.
    EXPECT_EQ(setup(&record, 11, fftScaleBothSqrt, 1, tables.data(), nullptr), kernelNullPointer);
    EXPECT_EQ(header->iId, 0);
    EXPECT_EQ(header->iOrder, 11);
    EXPECT_EQ(header->iScaleForward, 1);
    EXPECT_EQ(header->iScaleInverse, 1);
    EXPECT_EQ(record, &unwritten);
    EXPECT_EQ(setup(&record, 11, 8, 1, tables.data(), nullptr), kernelNullPointer);
    EXPECT_EQ(record, &unwritten);

    EXPECT_EQ(setup(&record, 10, 8, 1, tables.data(), nullptr), kernelOk);
    EXPECT_EQ(record, header);
    EXPECT_EQ(header->iId, realFftTablesId);
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(RealFftSetup, realFft.querySizes);

// The large orders pass the AVX set-up's order check: without init memory
// they stop at the sine table, as order 11 does.
TEST_F(RealFftSetupAvx, LargeOrdersPassTheOrderCheck)
{
    std::vector<std::uint8_t> tables(20000, 0xAB);
    RealFftTables unwritten{};
    RealFftTables* record = &unwritten;
    for (int order : {20, 29})
        EXPECT_EQ(realFftSetup_avx(&record, order, 8, 1, tables.data(), nullptr), kernelNullPointer) << order;
    EXPECT_EQ(record, &unwritten);
}

// The header of every served order (up to 19) and scaling, and where each
// class of order puts its tables: orders 0-4 none; from 5 to the set's last
// codelet order the split steps' tables from the first 32-byte boundary
// after the header, as its builders build them; the radix orders the
// bit-reversal index right after the header, then the radix twiddles from
// the next 32-byte boundary and the split tables after their 2 M floats.
// The inverse table follows the forward one's pairs (N/4, or 1024 + N/4096
// from the set's two-level order). Only the radix orders need a work
// buffer, R32(8 M) bytes.
TEST_P(RealFftSetup, HeaderAndPlacementOfEveryOrderAndScaling)
{
    const RealFftFamily& fft = set().realFft;
    for (int order = 0; order <= std::min(19, fft.lastOrder); ++order)
    {
        if (order >= fft.firstLargeOrder)
            break;
        SCOPED_TRACE(order);
        const float n = static_cast<float>(1 << order);
        for (int flag : {1, 2, 4, 8})
        {
            SCOPED_TRACE(flag);
            const Record record(fft.querySizes, fft.setup, order, flag);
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
            EXPECT_EQ(r.pFallbackTwiddles, nullptr);
            EXPECT_EQ(r.pReserved0, nullptr);
            EXPECT_EQ(r.pReserved1, nullptr);
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(r.apReserved[i], nullptr);
                EXPECT_EQ(r.apLevelTwiddles[i], nullptr);
            }

            if (order > set().smallFft.lastRealOrder)
            {
                EXPECT_EQ(r.iWorkBytes, 4 << order);
                EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(r.pBitReversal), start + 136);
                for (const float* table : {r.pRadixTwiddles, r.pPostTwiddles, r.pPreTwiddles})
                    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table) & 31, 0u);
                const std::int64_t indexEnd = 136 + 4 * ((std::int64_t{1} << (order - 3)) + 1);
                EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(r.pRadixTwiddles), start + ((indexEnd + 31) & ~31));
                EXPECT_EQ(r.pPostTwiddles, r.pRadixTwiddles + (std::int64_t{1} << order));
            }
            else
            {
                EXPECT_EQ(r.iWorkBytes, 0);
                EXPECT_EQ(r.pBitReversal, nullptr);
                EXPECT_EQ(r.pRadixTwiddles, nullptr);
                if (order >= 5)
                {
                    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(r.pPostTwiddles), start + 160);
                    std::vector<float> post((1 << order) / 2 + 8);
                    std::vector<float> pre((1 << order) / 2 + 8);
                    fft.buildForwardPostTwiddles(order, quarterSineTable, 10, post.data());
                    fft.buildInversePreTwiddles(order, quarterSineTable, 10, pre.data());
                    EXPECT_EQ(std::memcmp(r.pPostTwiddles, post.data(), sizeof(float) << (order - 1)), 0);
                    EXPECT_EQ(std::memcmp(r.pPreTwiddles, pre.data(), sizeof(float) << (order - 1)), 0);
                }
                else
                {
                    EXPECT_EQ(r.pPostTwiddles, nullptr);
                }
            }
            if (order < 5)
            {
                EXPECT_EQ(r.pPreTwiddles, nullptr);
            }
            else
            {
                const std::int64_t pairs = order < fft.twoLevelOrder ? (std::int64_t{1} << order) / 4
                                                                     : 1024 + (std::int64_t{1} << order) / 4096;
                EXPECT_EQ(r.pPreTwiddles, r.pPostTwiddles + ((8 * pairs + 31) & ~31) / 4);
            }

            if (flag == 8)
            {
                EXPECT_EQ(floatBits(r.fScale), 0u);
            }
            else if (flag == 4)
            {
                // The estimate and one Newton step in single precision.
                const float e = reciprocalSqrtEstimate(n);
                EXPECT_EQ(floatBits(r.fScale), floatBits((e * ((n * e) * e - 3.0f)) * -0.5f));
                EXPECT_NEAR(r.fScale, 1.0 / std::sqrt(static_cast<double>(n)), std::ldexp(r.fScale, -20));
            }
            else
            {
                EXPECT_EQ(r.fScale, 1.0f / n);
            }
        }
    }
}

// Tables memory 8 bytes past a 32-byte boundary: the record 24 bytes on.
TEST_P(RealFftSetup, RecordAtTheFirst32ByteBoundary)
{
    AlignedFloats memory(2048);
    auto* bytes = reinterpret_cast<std::uint8_t*>(memory.data());
    RealFftTables* record = nullptr;
    ASSERT_EQ(set().realFft.setup(&record, 9, 8, 1, bytes + 8, nullptr), kernelOk);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(record), bytes + 32);
}

// Order 10 reads quarterSineTable with stride 1: the pair of k = 1 (stored
// second) from entries 255 and 1.
TEST_P(RealFftSetup, SplitPairOfOrderTenFromTheStaticTable)
{
    const Record record(set().realFft.querySizes, set().realFft.setup, 10);
    ASSERT_EQ(record.status, kernelOk);
    const bool grouped = set().realFft.splitTablesGrouped;
    const realFftModel::Value post = realFftModel::tablePair(record.get()->pPostTwiddles, 1, grouped);
    const realFftModel::Value pre = realFftModel::tablePair(record.get()->pPreTwiddles, 1, grouped);
    EXPECT_EQ(floatBits(post.re), floatBits(0.5f * quarterSineTable[255]));
    EXPECT_EQ(floatBits(post.im), floatBits(static_cast<float>(0.5 - 0.5 * static_cast<double>(quarterSineTable[1]))));
    EXPECT_EQ(floatBits(pre.re), floatBits(quarterSineTable[255]));
    EXPECT_EQ(floatBits(pre.im), floatBits(0.0f - quarterSineTable[1]));
}

// Tables and init memory of exactly the queried sizes at each offset from a
// 32-byte boundary, ending at an inaccessible page: every set's set-up fits,
// up to order 19 or its last.
TEST_P(RealFftSetup, EveryTableFitsTheQueriedSizesAtAnyAlignment)
{
    const RealFftFamily& fft = set().realFft;
    for (int order = 0; order <= std::min(19, fft.lastOrder); ++order)
    {
        SCOPED_TRACE(order);
        int tablesBytes = 0;
        int initBytes = 0;
        int workBytes = 0;
        ASSERT_EQ(fft.querySizes(order, 8, 1, &tablesBytes, &initBytes, &workBytes), kernelOk);
        for (std::size_t offset = 0; offset < 32; ++offset)
        {
            SCOPED_TRACE(offset);
            GuardedBuffer tables(static_cast<std::size_t>(tablesBytes), offset);
            GuardedBuffer init(static_cast<std::size_t>(initBytes), 31 - offset);
            RealFftTables* record = nullptr;
            ASSERT_EQ(fft.setup(&record, order, 8, 1, tables.as<std::uint8_t>(),
                                initBytes > 0 ? init.as<std::uint8_t>() : nullptr),
                      kernelOk);
            EXPECT_TRUE(tables.guardsIntact());
            EXPECT_TRUE(init.guardsIntact());
        }
    }
}

TEST(FftSharedTables, QuarterSineTableIsCorrectlyRounded)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int k = 0; k <= 256; ++k)
        EXPECT_EQ(floatBits(quarterSineTable[k]), floatBits(static_cast<float>(std::sin(2.0L * pi * k / 1024.0L))))
            << k;
    EXPECT_EQ(quarterSineTable[256], 1.0f);
    EXPECT_EQ(floatBits(quarterSineTable[0]), 0u);
}

TEST(FftSharedTables, BitReversalIndex)
{
    std::vector<std::int32_t> index(40, -1);
    const std::int32_t* end = buildBitReversalIndex(7, index.data());
    const std::int32_t first[8] = {0, 32, 16, 48, 8, 40, 24, 56};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(index[i], first[i]);
    for (int i = 0; i < 32; ++i)
    {
        int reversed = 0;
        for (int bit = 0; bit < 5; ++bit)
            reversed |= ((i >> bit) & 1) << (4 - bit);
        EXPECT_EQ(index[i], 2 * reversed) << i;
    }
    EXPECT_EQ(index[32], 0);
    EXPECT_EQ(index[33], -1);
    const auto address = reinterpret_cast<std::uintptr_t>(end);
    EXPECT_EQ(address & 31, 0u);
    EXPECT_GE(end, index.data() + 33);
    EXPECT_LT(end, index.data() + 33 + 8);

    std::int32_t single[2] = {-1, -1};
    EXPECT_EQ(buildBitReversalIndex(1, single), single);
    EXPECT_EQ(single[0], -1);
}

TEST(RealFftTablesAvx, SplitTablesOfOrderFiveInTheirAngleOrder)
{
    std::vector<float> storage(64);
    float* post = storage.data() + ((32 - (reinterpret_cast<std::uintptr_t>(storage.data()) & 31)) & 31) / 4;
    float* pre = buildForwardPostTwiddles_avx(5, quarterSineTable, 10, post);
    EXPECT_EQ(pre, post + 16);
    buildInversePreTwiddles_avx(5, quarterSineTable, 10, pre);
    const int angles[8] = {2, 1, 4, 3, 6, 5, 8, 7};
    const IndependentSine sine(quarterSineTable, 10);
    for (int e = 0; e < 8; ++e)
    {
        SCOPED_TRACE(e);
        const std::int64_t t = 32 * angles[e]; // 2 pi k / 32 at resolution 1024
        EXPECT_EQ(floatBits(post[2 * e]), floatBits(0.5f * sine.cos(t)));
        EXPECT_EQ(floatBits(post[2 * e + 1]),
                  floatBits(static_cast<float>(0.5 - 0.5 * static_cast<double>(sine.sin(t)))));
        EXPECT_EQ(floatBits(pre[2 * e]), floatBits(sine.cos(t)));
        EXPECT_EQ(floatBits(pre[2 * e + 1]), floatBits(0.0f - sine.sin(t)));
    }
}

TEST(RealFftTablesAvx, RadixSectionsInPassOrder)
{
    for (int m = 6; m <= 18; ++m)
    {
        SCOPED_TRACE(m);
        const RadixTables tables(m);
        const IndependentSine sine(tables.sineTable.sine, tables.sineTable.sineOrder);
        const std::int64_t resolution = std::int64_t{1} << tables.sineTable.sineOrder;
        std::size_t at = 0;
        bool same = true;
        for (const auto& [radix, s] : radixPassPlan(m))
        {
            const std::int64_t length = radix * s;
            const std::int64_t block = s == 4 ? 4 : 8;
            for (std::int64_t k0 = 0; k0 < s; k0 += block)
                for (int j = 1; j < radix; ++j)
                {
                    for (std::int64_t i = 0; i < block; ++i)
                    {
                        const std::int64_t t = j * (k0 + i) * (resolution / length);
                        same = same && floatBits(tables.twiddles[at + i]) == floatBits(sine.cos(t));
                        same = same && floatBits(tables.twiddles[at + block + i]) == floatBits(0.0f - sine.sin(t));
                    }
                    at += 2 * block;
                }
        }
        EXPECT_TRUE(same);
        EXPECT_EQ(at, (std::size_t{2} << m) - 8);
        for (std::size_t i = at; i < at + 8; ++i)
            EXPECT_EQ(floatBits(tables.twiddles[i]), 0u);
    }
}

// The built sine table of the orders above 10: within one unit of the
// exact value.
TEST(RealFftTablesAvx, BuiltSineTableIsFaithful)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int order : {11, 14, 19})
    {
        const SineTable table(order);
        const std::int64_t n = std::int64_t{1} << order;
        for (std::int64_t k = 0; k <= n / 4; ++k)
        {
            const float exact =
                static_cast<float>(std::sin(2.0L * pi * static_cast<long double>(k) / static_cast<long double>(n)));
            ASSERT_LE(ulpDistance(table.sine[k], exact), 1) << order << " " << k;
        }
        EXPECT_EQ(table.sine[n / 4], 1.0f);
    }
}

// From order 19 both split tables are the two-level one: 1024 fine pairs in
// the swapped order, then N/4096 coarse pairs.
TEST_F(RealFftSetupAvx, TwoLevelSplitTablesOfOrder19)
{
    const Record record(19);
    ASSERT_EQ(record.status, kernelOk);
    const SineTable table(19);
    const IndependentSine sine(table.sine, 19);
    const float* post = record.get()->pPostTwiddles;
    const float* pre = record.get()->pPreTwiddles;
    const std::int64_t entries = 1024 + (1 << 19) / 4096;
    EXPECT_EQ(pre, post + 2 * entries);
    EXPECT_EQ(std::memcmp(post, pre, 2 * entries * sizeof(float)), 0);
    bool same = true;
    for (std::int64_t e = 0; e < entries; ++e)
    {
        const std::int64_t t = e < 1024 ? ((e & 1) == 0 ? e + 2 : e) : 1024 * (e - 1024);
        same = same && floatBits(post[2 * e]) == floatBits(sine.cos(t));
        same = same && floatBits(post[2 * e + 1]) == floatBits(0.0f - sine.sin(t));
    }
    EXPECT_TRUE(same);

    // Order 18 is still one-level: N/4 pairs.
    const Record below(18);
    ASSERT_EQ(below.status, kernelOk);
    EXPECT_EQ(below.get()->pPreTwiddles, below.get()->pPostTwiddles + 2 * ((1 << 18) / 4));
}
} // namespace
} // namespace realFftSetupTest
