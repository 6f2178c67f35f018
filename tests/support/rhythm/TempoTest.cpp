/*
 * Holds the tempo scoring, the tempo folding and the half-beat grid to numbers worked out by hand.
 * The scoring and folding tests each run a table of cases through one function and name the
 * failing input. The grid tests compare the marks with evenly spaced times at a steady tempo, then
 * with the truth of a composed case whose tempo rises.
 */
#include "support/rhythm/MarkGrid.h"
#include "support/rhythm/Score.h"
#include "support/rhythm/TempoAccuracy.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using rhythm::foldTempo;
using rhythm::scoreTempo;

TEST(TempoAccuracy, FourPercentEdges)
{
    // clang-format off
    const struct
    {
        double estimated, expected;
        bool acc1, acc2;
    } cases[] = {
        {120.0, 120.0, true, true},
        {124.79, 120.0, true, true},
        {124.81, 120.0, false, false},
        {115.21, 120.0, true, true},
        {115.19, 120.0, false, false},
        {249.59, 120.0, false, true}, // twice, 3.996 % fast
        {249.61, 120.0, false, false},
        {57.61, 120.0, false, true},  // half, 3.98 % slow
        {57.59, 120.0, false, false},
        {374.39, 120.0, false, true}, // three times
        {374.41, 120.0, false, false},
        {38.41, 120.0, false, true},  // a third
        {38.39, 120.0, false, false},
        {180.0, 120.0, false, false}, // three halves is no metrical level
    };
    // clang-format on
    for (const auto& c : cases)
    {
        const rhythm::TempoAccuracy a = scoreTempo(c.estimated, c.expected);
        EXPECT_EQ(a.acc1, c.acc1) << c.estimated;
        EXPECT_EQ(a.acc2, c.acc2) << c.estimated;
    }
    // The error is signed and taken against the expected tempo as given, without folding: 6 / 120
    // is 0.05, and half the tempo gives -0.5.
    EXPECT_DOUBLE_EQ(scoreTempo(126.0, 120.0).relativeError, 0.05);
    EXPECT_DOUBLE_EQ(scoreTempo(60.0, 120.0).relativeError, -0.5);
}

TEST(FoldTempo, IntoTheTrackersRanges)
{
    const struct
    {
        // Folding doubles or halves until the tempo fits: 12 goes to 24, 48, then 96. Both bounds
        // belong to the range, and zero or negative input gives 0, since doubling could never
        // bring it in.
        double bpm, low, high, folded;
    } cases[] = {
        {60, 65, 165, 120}, {180, 65, 165, 90},  {200, 65, 165, 100}, {100, 65, 165, 100},
        {65, 65, 165, 65},  {165, 65, 165, 165}, {35, 50, 180, 70},   {400, 50, 180, 100},
        {12, 50, 180, 96},  {0, 50, 180, 0},     {-90, 50, 180, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(foldTempo(c.bpm, c.low, c.high), c.folded) << c.bpm << " in " << c.low << ".." << c.high;
}

TEST(HalfBeatGrid, MarksAtTheFoldedTempo)
{
    // 120 BPM, first beat 0.1 s into the music after 0.4 s of lead-in:
    // 0.5 s per beat, 8 s of music.
    rhythm::RhythmCase c{.seconds = 8.0, .startOffset = 0.1, .perturb = {.leadInSeconds = 0.4}};
    const struct
    {
        // Each octave up halves the step; -1 leaves the beats alone and -2 every second beat.
        int octaves;
        double step;
    } cases[] = {{0, 0.25}, {1, 0.125}, {2, 0.0625}, {-1, 0.5}, {-2, 1.0}};
    for (const auto& g : cases)
    {
        const std::vector<double> marks = rhythm::halfBeatGrid(c, g.octaves);
        // From the first beat at 0.5 s to the last mark before 8.4 s.
        const auto expectedCount = static_cast<std::size_t>((7.9 - 1e-9) / g.step) + 1;
        ASSERT_EQ(marks.size(), expectedCount) << g.octaves;
        for (std::size_t i = 0; i < marks.size(); ++i)
            EXPECT_NEAR(marks[i], 0.5 + g.step * static_cast<double>(i), 1e-12) << g.octaves << " mark " << i;
    }
}

TEST(HalfBeatGrid, FollowsATempoRampAndHoldsTheBeats)
{
    const rhythm::RhythmCase c{.seconds = 30.0, .tempoStart = 110.0, .tempoEnd = 130.0, .startOffset = 0.2};
    const rhythm::Truth truth = rhythm::compose(c).truth;
    const std::vector<double> halves = rhythm::halfBeatGrid(c, 0);
    const std::vector<double> beats = rhythm::halfBeatGrid(c, -1);
    EXPECT_EQ(halves, truth.halfBeats);
    // The loop below indexes the truth by the grid's size, so a mismatch has to stop the test
    // here.
    ASSERT_EQ(beats.size(), truth.beats.size());
    for (std::size_t i = 0; i < beats.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(beats[i], truth.beats[i]);
        EXPECT_DOUBLE_EQ(halves[2 * i], truth.beats[i]);
    }
    // Half beats sit halfway in phase, so a little past halfway in time while
    // the tempo rises.
    for (std::size_t i = 0; i + 1 < beats.size(); ++i)
    {
        const double middle = 0.5 * (beats[i] + beats[i + 1]);
        EXPECT_GT(halves[2 * i + 1], middle);
        EXPECT_LT(halves[2 * i + 1], middle + 1e-3);
    }
}
} // namespace
