#include "beats/bars/MarksPerBar.h"
#include "beats/beattrack/GridFit.h"
#include "beats/beattrack/NearestMark.h"
#include "beats/marks/CBeatMarks.h"
#include "beats/tempo/TempoHistogram.h"
#include "support/rhythm/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace gridFitTest
{
namespace
{
std::vector<BeatMark> jitteredMarks(int count, int first, int spacing, int jitter, std::uint64_t seed)
{
    rhythm::Random rng(seed);
    std::vector<BeatMark> marks;
    for (int k = 0; k < count; ++k)
    {
        const auto shift = static_cast<int>(std::lround((2.0 * rng.uniform() - 1.0) * jitter));
        marks.push_back({first + k * spacing + shift, 1.0f, 30.0f * 44100.0f / spacing, 1.0f});
    }
    return marks;
}

TEST(GridFit, SteadyMarksWithJitter)
{
    const std::vector<BeatMark> marks = jitteredMarks(400, 5000, 11025, 50, 7);
    GridFit fit{};
    ASSERT_TRUE(fitGrid(marks.data(), static_cast<int>(marks.size()), 120.0f, 44100, marks[8].position, fit));
    EXPECT_NEAR(fit.spacing, 11025.0, 0.1);
    EXPECT_NEAR(fit.tempo, 120.0f, 0.01f);
    EXPECT_GE(fit.offset, 0);
    EXPECT_LT(fit.offset, fit.spacing);

    CBeatMarks grid;
    writeGrid(grid, fit, marks.back().position);
    // One more grid mark when the last one falls just before the last mark.
    ASSERT_GE(grid.getNumOfMarks(), static_cast<int>(marks.size()));
    ASSERT_LE(grid.getNumOfMarks(), static_cast<int>(marks.size()) + 1);
    EXPECT_GE(grid.getLastPosition(), marks.back().position);
    EXPECT_LT(grid.getPosition(grid.getNumOfMarks() - 2), marks.back().position);
    for (int k = 0; k < static_cast<int>(marks.size()); ++k)
    {
        EXPECT_NEAR(grid.getPosition(k), marks[k].position, 120) << k;
        EXPECT_EQ(grid.getValue(k), 1.0f);
    }
}

TEST(GridFit, SkippedWithoutTempoOrMarks)
{
    const std::vector<BeatMark> marks = jitteredMarks(3, 0, 11025, 0, 1);
    GridFit fit{1.0, 2.0f, 3};
    EXPECT_FALSE(fitGrid(marks.data(), 1, 120.0f, 44100, 0, fit));
    EXPECT_FALSE(fitGrid(marks.data(), 3, 0.0f, 44100, 0, fit));
    EXPECT_FALSE(fitGrid(marks.data(), 3, -120.0f, 44100, 0, fit));
    EXPECT_FALSE(fitGrid(marks.data(), 3, std::numeric_limits<float>::quiet_NaN(), 44100, 0, fit));
    EXPECT_FALSE(fitGrid(marks.data(), 3, 1.0e-30f, 44100, 0, fit));
    EXPECT_EQ(fit.spacing, 1.0);
    EXPECT_EQ(fit.offset, 3);
}

// Marks far from any grid phase: the grid runs through the mark nearest to
// the start.
TEST(GridFit, PhaseWithoutAnyMatchGoesThroughTheStartMark)
{
    const std::vector<BeatMark> marks = {{1000, 1, 120, 1}, {50000, 1, 120, 1}};
    GridFit fit{};
    ASSERT_TRUE(fitGrid(marks.data(), 2, 120.0f, 44100, 900, fit));
    const double phase = std::fmod(1000.0, fit.spacing);
    EXPECT_EQ(fit.offset, static_cast<int>(phase + 0.5));
}

// For ascending positions the scan resumed from the previous answer finds the
// same nearest marks as the scan from mark 0.
TEST(GridFit, ResumedScanEqualsLiteralScan)
{
    rhythm::Random rng(99);
    for (int trial = 0; trial < 20; ++trial)
    {
        const int count = 2 + static_cast<int>(rng.uniform() * 300);
        std::vector<BeatMark> marks;
        int position = static_cast<int>(rng.uniform() * 5000);
        for (int k = 0; k < count; ++k)
        {
            // Repeated positions now and then.
            position += rng.uniform() < 0.05 ? 0 : 8000 + static_cast<int>(rng.uniform() * 6000);
            const auto tempo = 100.0f + static_cast<float>(rng.uniform() * 40);
            marks.push_back({position, 1.0f, tempo, static_cast<float>(rng.uniform())});
        }
        for (const std::int64_t span : {-5000, 0, 17, 352800, 400000, 2000000})
        {
            EXPECT_EQ(scoreGridSpan(marks.data(), count, span, 441.0f, 0.3f, NearestScan::resumed),
                      scoreGridSpan(marks.data(), count, span, 441.0f, 0.3f, NearestScan::literal));
        }
        GridFit resumed{};
        GridFit literal{};
        const bool fitted = fitGrid(marks.data(), count, 120.0f, 44100, marks[count / 2].position, resumed);
        EXPECT_EQ(fitted, fitGrid(marks.data(), count, 120.0f, 44100, marks[count / 2].position, literal,
                                  NearestScan::literal));
        EXPECT_EQ(resumed.spacing, literal.spacing);
        EXPECT_EQ(resumed.offset, literal.offset);
    }
}

// The grid phase scored the plain way, every phase 0 .. spacing against
// every mark, and the offset fitGrid makes of it.
int plainPhaseOffset(const std::vector<BeatMark>& marks, double spacing, int startPosition, float halfWidth)
{
    const int n = static_cast<int>(marks.size());
    const auto gridIndex = static_cast<std::int64_t>(static_cast<double>(startPosition) / spacing);
    const int nearest = scanToNearestMark(marks.data(), n, 0, startPosition);
    const std::int64_t first = nearest - gridIndex;
    double phase = 0.0;
    float bestScore = 0.0f;
    for (int q = 0; q < spacing + 1.0; ++q)
    {
        float score = 0.0f;
        for (int k = 1; k < n; ++k)
        {
            const auto m = static_cast<int>(std::clamp<std::int64_t>(first + k, 0, n - 1));
            const auto d = static_cast<std::int64_t>(marks[m].position - (k * spacing + q) + 0.5);
            const auto a = static_cast<float>(std::llabs(d));
            score += a < halfWidth ? 1.0f - a / halfWidth : 0.0f;
        }
        if (score > bestScore)
        {
            bestScore = score;
            phase = q;
        }
    }
    if (bestScore <= 0.0f)
        phase = std::fmod(static_cast<double>(marks[nearest].position), spacing);
    double f = phase - 2.0 * spacing;
    while (f < 0.0)
        f += spacing;
    return static_cast<int>(f + 0.5);
}

// The phase search, which only visits the phases a mark can reach, finds the
// phase the plain search finds, ties and all: on steady, loose and scattered
// marks at several rates and tempi.
TEST(GridFit, PhaseEqualsThePlainSearch)
{
    rhythm::Random rng(4711);
    for (int trial = 0; trial < 40; ++trial)
    {
        const int rate = std::array{11025, 22050, 44100, 48000, 96000}[trial % 5];
        const float tempo = 60.0f + static_cast<float>(rng.uniform() * 120.0);
        const double spacing = rate * 30.0 / tempo;
        const float halfWidth = 0.01f * static_cast<float>(rate);
        // Jitter from none to three kernel half-widths; every fourth trial
        // scatters its marks instead.
        const double jitter = 3.0 * halfWidth * rng.uniform();
        const bool scattered = trial % 4 == 3;
        const int count = 2 + static_cast<int>(rng.uniform() * 120);
        std::vector<BeatMark> marks;
        double position = rng.uniform() * 3.0 * spacing;
        for (int k = 0; k < count; ++k)
        {
            position += scattered ? spacing * (0.2 + 1.6 * rng.uniform()) : spacing;
            const double shift = scattered ? 0.0 : (2.0 * rng.uniform() - 1.0) * jitter;
            marks.push_back({static_cast<int>(position + shift), 1.0f, tempo, 1.0f});
        }
        std::sort(marks.begin(), marks.end(),
                  [](const BeatMark& a, const BeatMark& b) { return a.position < b.position; });
        const int start = marks[static_cast<std::size_t>(rng.uniform() * count)].position;
        GridFit fit{};
        ASSERT_TRUE(fitGrid(marks.data(), count, tempo, rate, start, fit)) << trial;
        EXPECT_EQ(fit.offset, plainPhaseOffset(marks, fit.spacing, start, halfWidth)) << trial;
    }
}

TEST(MarksPerBar, Reduction)
{
    const int table[][2] = {{8, 8},   {12, 4},  {24, 8},  {36, 4}, {48, 8}, {16, 8}, {32, 8},
                            {20, 10}, {22, 11}, {13, 13}, {6, 6},  {0, 0},  {-4, 0}, {144, 8}};
    for (const auto& row : table)
        EXPECT_EQ(reduceMarksPerBar(row[0]), row[1]) << row[0];
}

std::vector<BeatMark> withTempi(std::initializer_list<float> tempi)
{
    std::vector<BeatMark> marks;
    for (const float t : tempi)
        marks.push_back({0, 1.0f, t, 1.0f});
    return marks;
}

float averageTempo(const std::vector<BeatMark>& marks, float binWidth = 10.0f)
{
    std::vector<std::int64_t> bins(marks.size());
    return findAverageTempo(marks.data(), static_cast<int>(marks.size()), binWidth, bins.data());
}

// Bins of 10 BPM from the lowest tempo, a tempo t in bin trunc((t - lowest)
// / 10 + 0.5); the mean over [centre - 5, centre + 15] of the first fullest.
TEST(TempoHistogram, HandComputed)
{
    // Bins 0: 99, 100, 101; 1: 112; 2: 118; 4: 140..143. Centre 139.
    EXPECT_FLOAT_EQ(averageTempo(withTempi({100, 101, 99, 112, 118, 140, 141, 142, 143})), 141.5f);
    // A tie goes to the lower bin, centre 100: 100 and 101 in [95, 115].
    EXPECT_FLOAT_EQ(averageTempo(withTempi({100, 101, 130, 131})), 100.5f);
    // The range reaches into the next bin: 112 counts.
    EXPECT_FLOAT_EQ(averageTempo(withTempi({100, 100, 112, 200})), 104.0f);
    // The lowest starts from 500: tempi above it are binned from 500.
    EXPECT_FLOAT_EQ(averageTempo(withTempi({600, 610})), 605.0f);
    EXPECT_EQ(averageTempo({}), 0.0f);
}

// Bins of 5 BPM: the mean over [centre - 2.5, centre + 7.5].
TEST(TempoHistogram, HandComputedWithFiveBpmBins)
{
    const std::vector<BeatMark> marks = withTempi({100, 101, 99, 104, 106, 112});
    // Bins 0: 99, 100, 101; 1: 104, 106; 3: 112. Centre 99: all but 112.
    EXPECT_FLOAT_EQ(averageTempo(marks, 5.0f), 102.0f);
    // In bins of 10 the tie goes to bin 0, whose range holds all six.
    EXPECT_FLOAT_EQ(averageTempo(marks), 622.0f / 6.0f);
    AverageTempo kept(5.0f);
    EXPECT_FLOAT_EQ(kept.find(marks.data(), static_cast<int>(marks.size())), 102.0f);
    EXPECT_EQ(kept.find(marks.data(), 0), 0.0f);
}
} // namespace
} // namespace gridFitTest
