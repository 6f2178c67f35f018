#include "beats/bars/TatumGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace tatumGridTest
{
namespace
{
constexpr int kRate = 44100;

// Positions from a start and a list of intervals.
std::vector<int> positionsFrom(int start, const std::vector<int>& intervals)
{
    std::vector<int> positions = {start};
    for (int interval : intervals)
        positions.push_back(positions.back() + interval);
    return positions;
}

float tatumOf(const std::vector<int>& positions)
{
    const int n = static_cast<int>(positions.size());
    return findTatum(positions.data(), 0, n - 1, n, kRate);
}

TEST(TatumGrid, EqualIntervalsAreHalvedToAtMostAThirtySecondOfASecond)
{
    const struct
    {
        int interval;
        float tatum;
    } table[] = {{22050, 1378.125f}, {5512, 1378.0f}, {13230, 826.875f}, {1000, 1000.0f}, {441, 441.0f}};
    for (const auto& row : table)
        EXPECT_EQ(tatumOf(positionsFrom(1000, std::vector<int>(6, row.interval))), row.tatum) << row.interval;
}

// Eighths are the fullest bin; the quarter-length bin near half of it is
// filled well enough to take over.
TEST(TatumGrid, TatumMovesToTheFinestWellFilledSubMultiple)
{
    const std::vector<int> intervals = {11025, 5512, 11025, 11025, 5512, 11025, 11025, 22050};
    EXPECT_EQ(tatumOf(positionsFrom(0, intervals)), 1378.0f);

    // One sixteenth among six eighths does not reach a third of their count:
    // the tatum stays at the start of the eighths' bin, 125 of 376 bins of
    // 16538 / 376 samples above 5512, halved three times.
    const std::vector<int> sparse = {11025, 11025, 11025, 5512, 11025, 11025, 11025, 22050};
    EXPECT_NEAR(tatumOf(positionsFrom(0, sparse)), (125.0 * 16538.0 / 376.0 + 5512.0) / 8.0, 1e-3);
}

// Intervals from 645 to 1350 samples make 16 bins of 44.0625 samples; the
// fullest bin 1 gives the tatum 689.0625 = R / 64.
TEST(TatumGrid, HistogramBinGivesAFractionalTatumAndItsLagRange)
{
    const std::vector<int> positions = positionsFrom(0, {645, 700, 700, 700, 1350});
    EXPECT_EQ(tatumOf(positions), 689.0625f);

    const TatumGrid grid = makeTatumGrid(689.0625f, 68906, kRate);
    EXPECT_EQ(grid.lagMinimum, 47);
    EXPECT_EQ(grid.lagMaximum, 255);
    EXPECT_EQ(grid.gridSize, 101);
}

TEST(TatumGrid, OnlyIntervalsInsideTheWindowBetween10MsAnd1000SCount)
{
    // Outside the window [2, 5] the intervals are 3000 samples.
    const std::vector<int> positions = positionsFrom(0, {3000, 3000, 5512, 5512, 5512, 3000});
    EXPECT_EQ(findTatum(positions.data(), 2, 5, static_cast<int>(positions.size()), kRate), 1378.0f);

    // Repeated positions and intervals below 441 samples keep nothing.
    const std::vector<int> repeated = {100, 100, 100, 500, 900};
    EXPECT_EQ(findTatum(repeated.data(), 0, 4, 5, kRate), 0.0f);
    // The last index of the list bounds the intervals as well.
    EXPECT_EQ(findTatum(repeated.data(), 3, 7, 5, kRate), 0.0f);
}
} // namespace
} // namespace tatumGridTest
