/*
 * Renders synthetic recordings with known beats, runs each through the complete tracker with
 * runAsApplication and compares row 0 with the truth the renderer kept. Mark positions come back
 * in frames, so timesOf turns them into seconds before they are matched. The parameterised test
 * covers tempo and beat placement, and two single tests cover bars with chord changes and
 * independence from the block size. Fixed seeds make a failing case repeatable.
 */
#include "beats/trackers/CpolSENA_If.h"
#include "support/rhythm/EventMatch.h"
#include "support/rhythm/HitRate.h"
#include "support/rhythm/MarkGrid.h"
#include "support/rhythm/Random.h"
#include "support/rhythm/Render.h"
#include "tests/beats/trackers/TrackerRun.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace trackerEndToEndTest
{
namespace
{
using rhythm::Pattern;
using rhythm::RhythmCase;

struct EndToEndCase
{
    // Labels the measured line and, with its other characters replaced, becomes the test's name,
    // so two cases must still differ after that replacement.
    const char* name;
    RhythmCase record;
    double minF; // against the half-beat grid of the folded tempo: measured, less a margin
};

// Start and end tempo are both bpm, so the tempo is constant and one folded value can stand for
// the whole recording.
constexpr RhythmCase at(Pattern p, double bpm, int rate, double jitterMs, std::uint64_t seed)
{
    return {.sampleRate = rate,
            .tempoStart = bpm,
            .tempoEnd = bpm,
            .pattern = p,
            .perturb = {.jitterMs = jitterMs},
            .seed = seed};
}

// Every tempo once per pattern, the rates taking turns so that the suite's
// audio stays short. Measured F: at least 0.98 clean, 0.987 with jitter.
const EndToEndCase kCases[] = {
    {"clicks 60", at(Pattern::clicks, 60, 22050, 0, 401), 0.96},
    {"clicks 90", at(Pattern::clicks, 90, 44100, 0, 402), 0.96},
    {"clicks 120", at(Pattern::clicks, 120, 48000, 0, 403), 0.96},
    {"clicks 150", at(Pattern::clicks, 150, 22050, 0, 404), 0.96},
    {"clicks 180", at(Pattern::clicks, 180, 44100, 0, 405), 0.96},
    {"clicks 200", at(Pattern::clicks, 200, 48000, 0, 406), 0.96},
    {"drums 60", at(Pattern::drums, 60, 44100, 0, 407), 0.96},
    {"drums 90", at(Pattern::drums, 90, 48000, 0, 408), 0.96},
    {"drums 120", at(Pattern::drums, 120, 22050, 0, 409), 0.96},
    {"drums 150", at(Pattern::drums, 150, 44100, 0, 410), 0.96},
    {"drums 180", at(Pattern::drums, 180, 48000, 0, 411), 0.96},
    {"drums 200", at(Pattern::drums, 200, 22050, 0, 412), 0.96},
    {"clicks 120 jitter 10 ms", at(Pattern::clicks, 120, 44100, 10, 413), 0.95},
    {"drums 120 jitter 10 ms", at(Pattern::drums, 120, 48000, 10, 414), 0.95},
};

// GoogleTest finds this by argument-dependent lookup and prints the name in messages instead of
// the raw bytes of the struct.
void PrintTo(const EndToEndCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<double> timesOf(const std::vector<BeatPosition>& row, int rate)
{
    // Dividing in double keeps single frames apart: position 22050 at 44100 Hz gives 0.5 s.
    std::vector<double> t;
    for (const BeatPosition& b : row)
        t.push_back(static_cast<double>(b.iPosition) / rate);
    return t;
}

class TrackerEndToEnd : public ::testing::TestWithParam<EndToEndCase>
{
};

TEST_P(TrackerEndToEnd, TempoAndBeats)
{
    const EndToEndCase& c = GetParam();
    const rhythm::Fixture fixture = rhythm::makeFixture(c.record);
    TrackerPtr tracker = runAsApplication(fixture.audio, c.record.sampleRate);
    ASSERT_TRUE(tracker);

    // The tracker may report a tempo octave other than the rendered one, so the truth is folded
    // into 65 to 165 BPM first. At 180 BPM the fold gives 90, log2(90 / 180) is -1, and the grid
    // is built one octave down; 60 folds to 120 and gives +1. Rounding removes the floating-point
    // residue of the logarithm.
    const double folded = rhythm::foldTempo(c.record.tempoStart, 65.0, 165.0);
    const double average = tracker->getAverageTempo(0);
    const int octaves = static_cast<int>(std::lround(std::log2(folded / c.record.tempoStart)));
    const std::vector<double> grid = rhythm::halfBeatGrid(c.record, octaves);
    const std::vector<double> marks = timesOf(readRow(*tracker, 0), c.record.sampleRate);
    const rhythm::EventMatch m = rhythm::matchEvents(grid, marks, rhythm::kBeatWindow);
    std::printf("[ measured ] %s: tempo %.3f (folded truth %.1f), F %.4f, median %.2f ms, %zu marks\n", c.name, average,
                folded, m.fMeasure, 1000 * m.medianError, marks.size());
    // The tolerance is one percent of the folded tempo, 1.2 BPM at 120. These checks don't stop
    // the test, so one run reports every measure that is off.
    EXPECT_NEAR(average, folded, 0.01 * folded);
    EXPECT_GE(m.fMeasure, c.minF);
    // The median is in seconds, hence the factor 1000 in the printed line; the limit is 10 ms.
    EXPECT_LE(m.medianError, 0.010);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TrackerEndToEnd, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EndToEndCase>& info) {
                             std::string name = info.param.name;
                             // Test names can't hold spaces, so "clicks 120 jitter 10 ms" becomes
                             // "clicks_120_jitter_10_ms". The cast is needed because isalnum is
                             // undefined for negative char values.
                             for (char& ch : name)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// Drums with pads and bass in 4/4: eight marks per bar, the bar starts on
// every eighth mark from the first downbeat, and the marks carry the chord
// changes.
TEST(TrackerEndToEndBars, FourFourWithPads)
{
    const RhythmCase c{
        .seconds = 24, .tempoStart = 100, .tempoEnd = 100, .pattern = Pattern::drumsPadsBass, .seed = 415};
    const rhythm::Fixture fixture = rhythm::makeFixture(c);
    TrackerPtr tracker = runAsApplication(fixture.audio, c.sampleRate);
    ASSERT_TRUE(tracker);
    const std::vector<double> marks = timesOf(readRow(*tracker, 0), c.sampleRate);
    const int beatsPerBar = tracker->getBeatsPerBar(0);
    const int first = tracker->getFirstDownbeatIndex(0, 0);
    std::vector<double> downbeats;
    // The step is the expected 8, not the reported beatsPerBar, so a reported 0 can't keep the
    // loop from ending. With first at 3 the marks 3, 11, 19 and so on are taken; a negative first
    // turns into a huge index and leaves the list empty, which counts as no hits.
    for (std::size_t k = static_cast<std::size_t>(first); k < marks.size(); k += 8)
        downbeats.push_back(marks[k]);
    const double hits = rhythm::downbeatHitRate(fixture.truth.barStarts, downbeats);
    const double recall = rhythm::chordChangeRecall(fixture.truth.chordChanges, marks);
    std::printf("[ measured ] 4/4 with pads: %d marks per bar, first downbeat %d, bar starts hit %.3f, "
                "chord changes %.3f, tempo %.3f\n",
                beatsPerBar, first, hits, recall, tracker->getAverageTempo(0));
    // Marks lie on half beats, so four beats make eight marks.
    EXPECT_EQ(beatsPerBar, 8);
    EXPECT_GE(hits, 0.9);
    EXPECT_GE(recall, 0.95);
}

// Row 0 does not depend on how the audio is cut into blocks, with windows
// analysed while the audio arrives and onsets going on past every window;
// the whole file in one block goes in as pieces.
TEST(TrackerEndToEndBlocks, RowZeroIsTheSameForAnyBlockSize)
{
    const RhythmCase c{.seconds = 20, .pattern = Pattern::drums, .seed = 416};
    const rhythm::Fixture fixture = rhythm::makeFixture(c);
    rhythm::Random rng(17);
    std::vector<int> randomSplit;
    // The added 1 keeps a size from being 0. feedBlocks cycles through the list if the audio
    // outlasts it.
    for (int k = 0; k < 64; ++k)
        randomSplit.push_back(1 + static_cast<int>(rng.uniform() * 6000));

    constexpr float kWindow = 6.0f;
    // The temporary tracker lives until the end of the full expression, so readRow has copied the
    // marks before it is destroyed.
    const std::vector<BeatPosition> reference =
        readRow(*runAsApplication(fixture.audio, c.sampleRate, std::vector<int>{1024}, kWindow), 0);
    // Without a minimum size, two empty rows would compare equal and the test would prove nothing.
    ASSERT_GT(reference.size(), 20u);
    const std::vector<int> wholeFile{static_cast<int>(fixture.audio[0].size())};
    for (const std::vector<int>& blocks : {std::vector<int>{256}, std::vector<int>{4096}, randomSplit, wholeFile})
    {
        const std::vector<BeatPosition> row =
            readRow(*runAsApplication(fixture.audio, c.sampleRate, blocks, kWindow), 0);
        // Must stop the test on a mismatch, since the loop below indexes reference by the size of
        // row.
        ASSERT_EQ(row.size(), reference.size());
        for (std::size_t k = 0; k < row.size(); ++k)
        {
            // The comparison is exact for tempo and weight too: a different block size may not
            // change even the rounding.
            EXPECT_EQ(row[k].iPosition, reference[k].iPosition);
            EXPECT_EQ(row[k].fTempo, reference[k].fTempo);
            EXPECT_EQ(row[k].fWeight, reference[k].fWeight);
        }
    }
}
} // namespace
} // namespace trackerEndToEndTest
