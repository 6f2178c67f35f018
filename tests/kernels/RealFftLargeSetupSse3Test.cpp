// The SSE3 set's set-up of its large orders (18 to 29 real, complex order m
// = 17..28): the fit in memory of the queried sizes at any alignment, the
// placement of the bit-reversal data, radix twiddles and level tables, the
// work size, and every level-table entry against an independent reading of
// the sine table, as the outer stages consume it.

#include "kernels/sse3/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "kernels/common/LargeBitReversal.h"
#include "tests/kernels/IndependentSine.h"
#include "tests/kernels/LargeOrderSseChecks.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace realFftLargeSetupSse3Test
{
namespace
{
using realFftTest::AlignedFloats;
using realFftTest::Record;
using realFftTest::sameBits;
using realFftTest::SineTable;

Record largeRecord(int order, int flag = fftScaleNone)
{
    return Record(realFftQuerySizes_sse3, realFftSetup_sse3, order, flag);
}

// The levels of complex order m from the outermost: (k, V, B).
struct Level
{
    int k;
    int outerBits;
    int blockBits;
};

std::vector<Level> levelsOf(int m)
{
    std::vector<Level> levels;
    for (int k = m; k > 16;)
    {
        const int outerBits = k == 17 || k <= 20 ? 4 : k == 21 ? 6 : 8;
        const int blockBits = k == 17 ? 9 : k <= 20 ? 10 : k == 21 ? 13 : 15;
        levels.push_back({k, outerBits, blockBits});
        k -= outerBits;
    }
    return levels;
}

// The level table of level k as the outer stages read it: per column block,
// per stage (span o, starting at C, R times longer each stage), per run of
// four positions q of the span (the first half only in the last stage, a
// radix 4), per power p: position q of the gathered block stands for row
// q / C and column D + q mod C, the point t = (q / C) A + D + q mod C of
// the stage's sub-transforms of L = A o R / C points, with the twiddle
// e^(-2 pi i p t / L).
std::vector<float> independentLevelTable(const IndependentSine& sine, int sineOrder, const Level& level)
{
    const std::int64_t columns = std::int64_t{1} << (level.k - level.outerBits);
    const std::int64_t blockColumns = std::int64_t{1} << (level.blockBits - level.outerBits);
    std::vector<float> table;
    for (std::int64_t block = 0; block < columns; block += blockColumns)
    {
        std::int64_t span = blockColumns;
        for (int done = 0; done < level.outerBits;)
        {
            const int left = level.outerBits - done;
            const int radix = left == 2 || left == 4 || left == 6 ? 4 : 8;
            const bool last = left == 2;
            const std::int64_t length = span * radix * (columns / blockColumns);
            for (std::int64_t q = 0; q < (last ? span / 2 : span); q += 4)
            {
                for (int p = 1; p < (last ? 3 : radix); ++p)
                {
                    float re[4];
                    float im[4];
                    for (std::int64_t lane = 0; lane < 4; ++lane)
                    {
                        const std::int64_t position = q + lane;
                        const std::int64_t point = position / blockColumns * columns + block + position % blockColumns;
                        const std::int64_t t = p * point * ((std::int64_t{1} << sineOrder) / length);
                        re[lane] = sine.cos(t);
                        im[lane] = 0.0f - sine.sin(t);
                    }
                    table.insert(table.end(), re, re + 4);
                    table.insert(table.end(), im, im + 4);
                }
            }
            span *= radix;
            done += radix == 8 ? 3 : 2;
        }
    }
    return table;
}

// Tables and init memory of exactly the queried sizes at each offset from a
// 32-byte boundary, each ending at an inaccessible page; the bit-reversal
// data, the layout and the work size of every order with one level.
TEST(RealFftLargeSetupSse3, FitsTheQueriedSizesAtAnyAlignment)
{
    for (int order = 18; order <= 23; ++order)
    {
        SCOPED_TRACE(order);
        const int m = order - 1;
        const Level level = levelsOf(m).front();
        largeOrderSseChecks::OneLevelLayout layout;
        layout.leafOrder = m - level.outerBits;
        layout.workBytes = std::max({8 << layout.leafOrder, 8 << level.blockBits, m >= 20 ? 65536 : 0});
        layout.postTableFloats = order == 18 ? std::int64_t{1} << 17 : 2 * (1024 + (1 << (order - 12)));

        const std::size_t dataEntries = m < 20 ? (std::size_t{1} << (m - 2)) + 1 : (std::size_t{1} << (m - 12)) + 1025;
        layout.bitReversal.resize(dataEntries + 8);
        if (m < 20)
            buildBitReversalIndex(m, layout.bitReversal.data());
        else
            buildLargeBitReversal(m, 6, layout.bitReversal.data());
        layout.bitReversal.resize(dataEntries);
        largeOrderSseChecks::checkOneLevelFitAtEveryOffset(realFftQuerySizes_sse3, realFftSetup_sse3, order, layout);
    }
}

TEST(RealFftLargeSetupSse3, FailedSetUpLeavesNoUsableRecord)
{
    largeOrderSseChecks::checkFailedSetUpLeavesNoUsableRecord(realFftSetup_sse3, realFftForward_sse3,
                                                              realFftInverse_sse3);
}

// The work floor: radix FFT or block.
TEST(RealFftLargeSetupSse3, OneLevelUpToOrder25)
{
    largeOrderSseChecks::checkOneLevelUpToOrder25(
        {realFftQuerySizes_sse3, realFftSetup_sse3, realFftForward_sse3, realFftInverse_sse3, nullptr, nullptr},
        262144);
}

// Split 4, 6 and 8: every entry of the level table, and the radix twiddles
// of the inner transforms as the builder makes them for their order.
TEST(RealFftLargeSetupSse3, LevelTablesMatchAnIndependentReading)
{
    for (int order : {18, 22, 23})
    {
        SCOPED_TRACE(order);
        const Record record = largeRecord(order);
        ASSERT_EQ(record.status, kernelOk);
        const RealFftTables& r = *record.get();
        const SineTable sineTable(order);
        const IndependentSine sine(sineTable.sine, order);
        const Level level = levelsOf(order - 1).front();

        const std::vector<float> expected = independentLevelTable(sine, order, level);
        EXPECT_LE(expected.size(), std::size_t{1} << level.k); // within the 4 2^k bytes reserved
        EXPECT_TRUE(
            sameBits(std::vector<float>(r.apLevelTwiddles[0], r.apLevelTwiddles[0] + expected.size()), expected));

        const int radixOrder = level.k - level.outerBits;
        AlignedFloats radix(std::size_t{2} << radixOrder);
        buildRadixTwiddles_sse3(radixOrder, sineTable.sine, order, radix.data());
        EXPECT_TRUE(sameBits(std::vector<float>(r.pRadixTwiddles, r.pRadixTwiddles + radix.size()), radix.values()));
    }
}

// From order 19 the split tables are two-level and equal: 1024 fine pairs,
// then N/4096 coarse ones, the first (1, +0).
TEST(RealFftLargeSetupSse3, TwoLevelSplitTablesOfOrder19)
{
    const Record record = largeRecord(19);
    ASSERT_EQ(record.status, kernelOk);
    const RealFftTables& r = *record.get();
    constexpr std::size_t kFloats = 2 * (1024 + 128);
    EXPECT_EQ(std::memcmp(r.pPostTwiddles, r.pPreTwiddles, kFloats * sizeof(float)), 0);
    EXPECT_EQ(r.pPostTwiddles[2048], 1.0f);
    EXPECT_EQ(floatBits(r.pPostTwiddles[2049]), 0u);
    const SineTable sineTable(19);
    AlignedFloats built(kFloats + 8);
    buildForwardPostTwiddles_sse3(19, sineTable.sine, 19, built.data());
    EXPECT_TRUE(sameBits(std::vector<float>(r.pPostTwiddles, r.pPostTwiddles + kFloats),
                         std::vector<float>(built.data(), built.data() + kFloats)));
}
} // namespace
} // namespace realFftLargeSetupSse3Test
