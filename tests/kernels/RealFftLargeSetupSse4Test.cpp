// The SSE4 set's set-up of its large orders (19 to 29 real, complex order m
// = 18..28): the fit in memory of the queried sizes at any alignment, the
// placement of the bit-reversal data, leaf radix twiddles and level tables,
// the work size, and every level-table entry against an independent reading
// of the sine table, as the column passes consume it.

#include "kernels/sse4/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "kernels/common/LargeBitReversal.h"
#include "tests/kernels/IndependentSine.h"
#include "tests/kernels/LargeOrderSseChecks.h"
#include "tests/kernels/RealFftTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace realFftLargeSetupSse4Test
{
namespace
{
using realFftTest::AlignedFloats;
using realFftTest::Record;
using realFftTest::sameBits;
using realFftTest::SineTable;

Record largeRecord(int order, int flag = fftScaleNone)
{
    return Record(realFftQuerySizes_sse4, realFftSetup_sse4, order, flag);
}

int splitOf(int m)
{
    return m <= 19 ? 4 : 8;
}

// The level table of a level of complex order k as the column passes read
// it: per slab of 64 columns, per pass (leg width h from 64, R times longer
// each pass), per block of 4 positions p = 64 q + c of the legs (the first
// half only in the last pass, a radix 4), per power j: position p stands for
// the point t = 64 slab + c + q 2^(k - a) of the pass's transforms of L =
// R (h / 64) 2^(k - a) points, with the twiddle e^(-2 pi i j t / L).
std::vector<float> independentLevelTable(const IndependentSine& sine, int sineOrder, int k)
{
    const int split = splitOf(k);
    const std::int64_t leaf = std::int64_t{1} << (k - split);
    std::vector<float> table;
    for (std::int64_t slab = 0; slab < leaf / 64; ++slab)
    {
        std::int64_t width = 64;
        for (int done = 0; done < split;)
        {
            const int left = split - done;
            const int radix = left == 2 || left == 4 || left == 6 ? 4 : 8;
            const bool last = left == 2;
            const std::int64_t length = radix * (width / 64) * leaf;
            for (std::int64_t p = 0; p < (last ? width / 2 : width); p += 4)
            {
                for (int j = 1; j < (last ? 3 : radix); ++j)
                {
                    float re[4];
                    float im[4];
                    for (std::int64_t lane = 0; lane < 4; ++lane)
                    {
                        const std::int64_t position = p + lane;
                        const std::int64_t point = 64 * slab + position % 64 + position / 64 * leaf;
                        const std::int64_t t = j * point * ((std::int64_t{1} << sineOrder) / length);
                        re[lane] = sine.cos(t);
                        im[lane] = 0.0f - sine.sin(t);
                    }
                    table.insert(table.end(), re, re + 4);
                    table.insert(table.end(), im, im + 4);
                }
            }
            width *= radix;
            done += radix == 8 ? 3 : 2;
        }
    }
    return table;
}

// Tables and init memory of exactly the queried sizes at each offset from a
// 32-byte boundary, each ending at an inaccessible page; the bit-reversal
// data (the index at 19, the tile and swap lists from 20), the layout and
// the work size of every one-level order up to 23.
TEST(RealFftLargeSetupSse4, FitsTheQueriedSizesAtAnyAlignment)
{
    for (int order = 19; order <= 23; ++order)
    {
        SCOPED_TRACE(order);
        const int m = order - 1;
        largeOrderSseChecks::OneLevelLayout layout;
        layout.leafOrder = m - splitOf(m);
        layout.workBytes = std::max({8 << layout.leafOrder, 8 << (splitOf(m) + 6), m >= 19 ? 65536 : 0});
        layout.postTableFloats = order <= 20 ? std::int64_t{1} << (order - 1) : 2 * (1024 + (1 << (order - 12)));

        const std::size_t dataEntries = m < 19 ? (std::size_t{1} << (m - 2)) + 1 : (std::size_t{1} << (m - 12)) + 1025;
        layout.bitReversal.resize(dataEntries + 8);
        if (m < 19)
            buildBitReversalIndex(m, layout.bitReversal.data());
        else
            buildLargeBitReversal(m, 6, layout.bitReversal.data());
        layout.bitReversal.resize(dataEntries);
        largeOrderSseChecks::checkOneLevelFitAtEveryOffset(realFftQuerySizes_sse4, realFftSetup_sse4, order, layout);
    }
}

// Order 19: one level of split 4 over leaves of 2^14 values, 256 slabs of
// 3584 bytes inside the 2^20 bytes reserved, a work area of 131072 bytes
// (the leaf's radix work; no tiles at this order).
TEST(RealFftLargeSetupSse4, OrderNineteenHasOneLevelOfSplitFour)
{
    const Record record = largeRecord(19);
    ASSERT_EQ(record.status, kernelOk);
    const RealFftTables& r = *record.get();
    EXPECT_EQ(fftSplitTables_sse4.split[18], 4);
    EXPECT_EQ(r.iWorkBytes, 131072);
    const SineTable sineTable(19);
    const IndependentSine sine(sineTable.sine, 19);
    const std::vector<float> table = independentLevelTable(sine, 19, 18);
    EXPECT_EQ(table.size() * sizeof(float), 256u * 3584u);
    EXPECT_LE(table.size() * sizeof(float), std::size_t{4} << 18);
}

TEST(RealFftLargeSetupSse4, FailedSetUpLeavesNoUsableRecord)
{
    largeOrderSseChecks::checkFailedSetUpLeavesNoUsableRecord(realFftSetup_sse4, realFftForward_sse4,
                                                              realFftInverse_sse4);
}

// The work floor: leaf or slab.
TEST(RealFftLargeSetupSse4, OneLevelUpToOrder25)
{
    largeOrderSseChecks::checkOneLevelUpToOrder25(
        {realFftQuerySizes_sse4, realFftSetup_sse4, realFftForward_sse4, realFftInverse_sse4, nullptr, nullptr},
        131072);
}

// Split 4 (order 19) and split 8 (order 21): every entry of the level table,
// and the leaf radix twiddles as the builder makes them for their order.
TEST(RealFftLargeSetupSse4, LevelTablesMatchAnIndependentReading)
{
    for (int order : {19, 21})
    {
        SCOPED_TRACE(order);
        const Record record = largeRecord(order);
        ASSERT_EQ(record.status, kernelOk);
        const RealFftTables& r = *record.get();
        const SineTable sineTable(order);
        const IndependentSine sine(sineTable.sine, order);
        const int m = order - 1;

        const std::vector<float> expected = independentLevelTable(sine, order, m);
        EXPECT_EQ(expected.size(), (splitOf(m) == 4 ? 448u : 8128u) * 2 * (std::size_t{1} << (m - splitOf(m) - 6)));
        EXPECT_TRUE(
            sameBits(std::vector<float>(r.apLevelTwiddles[0], r.apLevelTwiddles[0] + expected.size()), expected));

        const int leafOrder = m - splitOf(m);
        AlignedFloats radix(std::size_t{2} << leafOrder);
        buildRadixTwiddles_sse4(leafOrder, sineTable.sine, order, radix.data());
        EXPECT_TRUE(sameBits(std::vector<float>(r.pRadixTwiddles, r.pRadixTwiddles + radix.size()), radix.values()));
    }
}
} // namespace
} // namespace realFftLargeSetupSse4Test
