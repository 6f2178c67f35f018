#include "beats/onsets/CBandSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace cBandSplitterTest
{
namespace
{
constexpr int kMaxBands = 10;

std::vector<int> split(const std::vector<float>& longTerm, const std::vector<float>& spread, int lowestSplit,
                       int maxBands = kMaxBands)
{
    std::vector<int> edges(maxBands + 1, -1);
    const int count = CBandSplitter::splitAtCentroids(longTerm.data(), spread.data(), static_cast<int>(longTerm.size()),
                                                      lowestSplit, maxBands, edges.data());
    edges.resize(count + 1);
    return edges;
}

// 16 bins with energy at the given bins.
std::vector<float> spectrum(std::initializer_list<std::pair<int, float>> bins)
{
    std::vector<float> p(16, 0.0f);
    for (const auto& [bin, value] : bins)
        p[bin] = value;
    return p;
}
} // namespace

TEST(CBandSplitter, SplitsAtCentroidsBelowHalfTheTop)
{
    // Spreads per width 1, 2, 4, 8, 16; index 0 is never used.
    const std::vector<float> even(5, 0.0f);
    std::vector<float> wideSpread = even;
    wideSpread[4] = 12000.0f;
    std::vector<float> justBelow = even;
    justBelow[4] = 11999.0f;
    std::vector<float> narrowSpread = even;
    narrowSpread[2] = 12000.0f;

    const auto twoPeaks = spectrum({{3, 3.0f}, {12, 1.0f}});              // centroid 21 / 4 = 5.25
    const auto threePeaks = spectrum({{1, 1.0f}, {3, 1.0f}, {12, 1.0f}}); // 5.33, then 2 below 5
    const struct
    {
        const char* name;
        std::vector<float> longTerm;
        const std::vector<float>& spread;
        int lowestSplit;
        std::vector<int> edges;
    } cases[] = {
        // Below 5 only bin 3 is left: centroid 3, not below 2.5; below 3
        // nothing, so the centroid stays and the loop ends.
        {"one split at 5", twoPeaks, even, 2, {0, 5, 16}},
        {"a spread of 12000 blocks the split", twoPeaks, wideSpread, 2, {0, 16}},
        {"a spread just below the limit does not", twoPeaks, justBelow, 2, {0, 5, 16}},
        {"a centroid below the lowest split bin", twoPeaks, even, 6, {0, 16}},
        {"two splits, lowest first", threePeaks, even, 1, {0, 2, 5, 16}},
        {"the spread of the top's own width decides", threePeaks, narrowSpread, 1, {0, 5, 16}},
        // Centroid 8 of 16, then 4 of 8: never below half the top.
        {"a centroid at half the top", spectrum({{4, 1.0f}, {12, 1.0f}}), even, 2, {0, 16}},
        {"silence", spectrum({}), even, 2, {0, 16}},
        {"energy only in bin 0 counts as none", spectrum({{0, 5.0f}}), even, 2, {0, 16}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split(c.longTerm, c.spread, c.lowestSplit), c.edges) << c.name;
}

TEST(CBandSplitter, StopsAtTenBandsWithAscendingEdges)
{
    // Energy falling as j^-0.3 puts every centroid near 0.41 of its top:
    // from 65536 bins about a dozen splits down to bin 1.
    const int bins = 1 << 16;
    std::vector<float> longTerm(bins);
    for (int j = 0; j < bins; ++j)
        longTerm[j] = std::pow(static_cast<float>(j + 1), -0.3f);
    const std::vector<float> spread(17, 0.0f);

    const std::vector<int> all = split(longTerm, spread, 1, 20);
    ASSERT_GT(all.size(), 11u);
    const std::vector<int> edges = split(longTerm, spread, 1);
    ASSERT_EQ(edges.size(), 11u);
    // The ten bands are the top ones of the unlimited split.
    EXPECT_EQ(edges.front(), 0);
    for (int b = 1; b <= 10; ++b)
        EXPECT_EQ(edges[b], all[all.size() - 11 + b]) << b;
    for (int b = 1; b < 10; ++b)
        EXPECT_LT(2 * edges[b], edges[b + 1]) << b;
}

TEST(CBandSplitter, GathersTheLongTermSpectrumAndTheSpreads)
{
    // 4 bins, 2 frames per update. Levels 0, 20, 40 and 0 dB (a magnitude of
    // 0 counts as 0 dB). Width 2: mean 10, squares 200; width 4: mean 15,
    // squares 1100; each halved per frame.
    CBandSplitter splitter(4, 2, 1);
    const float magnitudes[] = {1.0f, 10.0f, 100.0f, 0.0f};
    for (int frame = 0; frame < 3; ++frame)
        splitter.addFrame(magnitudes);
    const float longTerm[] = {1.5f, 15.0f, 150.0f, 0.0f};
    const float spread[] = {0.0f, 300.0f, 1650.0f};
    for (int j = 0; j < 4; ++j)
        EXPECT_FLOAT_EQ(splitter.getLongTerm()[j], longTerm[j]) << j;
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(splitter.getSpread()[k], spread[k]) << k;

    // Centroid of bins 1..3: (15 + 300) / 165 = 1.91, below half of 4.
    int edges[11] = {};
    ASSERT_EQ(splitter.findBands(edges, 10), 2);
    EXPECT_EQ(edges[1], 1);
    EXPECT_EQ(edges[2], 4);

    // A new interval starts a new long-term spectrum but the spreads grow on.
    splitter.clearLongTerm();
    splitter.addFrame(magnitudes);
    EXPECT_FLOAT_EQ(splitter.getLongTerm()[2], 50.0f);
    EXPECT_FLOAT_EQ(splitter.getSpread()[2], 2200.0f);

    splitter.reset();
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(splitter.getLongTerm()[j], 0.0f);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(splitter.getSpread()[k], 0.0f);
    EXPECT_EQ(splitter.findBands(edges, 10), 1);
}

} // namespace cBandSplitterTest
