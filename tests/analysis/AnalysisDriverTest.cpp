#include "analysis/AnalysisDriver.h"

#include "analysis/AnalysisLoop.h"
#include "dsp/signal/AudioInputLimits.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"
#include "tests/analysis/MemorySource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

// The driver with the engines behind it: the order in which they are fed and
// finished, where a cancel leaves them, what it counts, and how the grid
// reaches the chords.

namespace
{

struct DriverAudio
{
    rhythm::Audio channels;
    double sampleRate;
};

DriverAudio band()
{
    const rhythm::RhythmCase& song = *rhythm::findCase("band-4-4-100");
    return {rhythm::makeFixture(song).audio, static_cast<double>(song.sampleRate)};
}

// Major triads of three sines on C, A, F and G, changing every two seconds,
// in mono.
DriverAudio sineTriads(int sampleRate, double seconds)
{
    const int roots[] = {60, 57, 65, 67};
    std::vector<float> samples(static_cast<std::size_t>(std::lround(seconds * sampleRate)));
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const double t = static_cast<double>(i) / sampleRate;
        const int root = roots[static_cast<std::size_t>(t / 2.0) % 4];
        double sum = 0.0;
        for (const int step : {0, 4, 7})
            sum += std::sin(2.0 * std::numbers::pi * 440.0 * std::pow(2.0, (root + step - 69) / 12.0) * t);
        samples[i] = static_cast<float>(0.2 * sum);
    }
    return {{std::move(samples)}, static_cast<double>(sampleRate)};
}

AnalysisSettings settingsOf(bool chords, BeatGrid grid, std::vector<float> beatTimes = {})
{
    return {chords, grid, std::move(beatTimes)};
}

struct DriverRun
{
    bool completed = false;
    AnalysisResult result;
};

// Prepares, runs and, when the run completes, collects in dictionaryType.
DriverRun runDriver(AnalysisDriver& driver, const DriverAudio& audio, AnalysisSettings settings = {},
                    DictionaryType dictionaryType = DictionaryType::extended)
{
    MemorySource source(audio.channels, audio.sampleRate);
    driver.prepare(source, std::move(settings));
    AnalysisProgress progress;
    DriverRun run;
    run.completed = driver.run(source, progress);
    if (run.completed)
        run.result = driver.collect(dictionaryType, false);
    return run;
}

void expectSameChords(const std::vector<ChordEntry>& actual, const std::vector<ChordEntry>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE("chord " + std::to_string(i));
        EXPECT_EQ(actual[i].getTime(), expected[i].getTime());
        EXPECT_EQ(std::string(actual[i].getChord().getName()), expected[i].getChord().getName());
        EXPECT_EQ(actual[i].getConfidence(), expected[i].getConfidence());
    }
}

// Records the stages in the order the driver ends them.
class StageLog final : public StageClock
{
public:
    void stageDone(AnalysisStage stage) override { stages.push_back(stage); }
    std::vector<AnalysisStage> stages;
};

} // namespace

TEST(AnalysisDriver, FeedsEveryBlockToTheChordEngineFirstThenFinishesInOrder)
{
    const DriverAudio audio = sineTriads(22050, 3.0);
    const auto numBlocks = static_cast<int>(audio.channels[0].size() / kAnalysisBlockFrames + 1);
    AnalysisDriver driver;
    StageLog log;
    driver.setStageClock(&log);
    const DriverRun run = runDriver(driver, audio);
    ASSERT_TRUE(run.completed);

    using S = AnalysisStage;
    std::vector<S> expected{S::chordsSetup, S::trackerSetup};
    for (int b = 0; b < numBlocks; ++b)
        expected.insert(expected.end(), {S::reading, S::chordsInput, S::trackerInput});
    expected.insert(expected.end(), {S::chordsFinish, S::trackerFinish, S::beatTracking, S::decoding});
    EXPECT_EQ(log.stages, expected);
    EXPECT_EQ(driver.getNumOfFramesRead(), static_cast<std::int64_t>(audio.channels[0].size()));
    EXPECT_FALSE(run.result.chords.empty());
}

TEST(AnalysisDriver, CollectingAgainDecodesLikeAFreshRunInThatVocabulary)
{
    const DriverAudio audio = band();
    AnalysisDriver driver;
    const DriverRun extended = runDriver(driver, audio);
    ASSERT_TRUE(extended.completed);
    ASSERT_FALSE(extended.result.marks.empty());
    ASSERT_GE(extended.result.chords.size(), 4u);
    EXPECT_GT(extended.result.tempo, 0.0f);
    EXPECT_GT(extended.result.marksPerBar, 0);

    AnalysisDriver fresh;
    const DriverRun majorMinor = runDriver(fresh, audio, {}, DictionaryType::majorMinor);
    {
        SCOPED_TRACE("major and minor, collected again");
        expectSameChords(driver.collect(DictionaryType::majorMinor, false).chords, majorMinor.result.chords);
    }
    {
        SCOPED_TRACE("back to the extended vocabulary");
        const AnalysisResult again = driver.collect(DictionaryType::extended, false);
        expectSameChords(again.chords, extended.result.chords);
        EXPECT_EQ(again.marks, extended.result.marks);
    }

    // The tracker alone finds the same beats, and no chords come.
    AnalysisDriver beatsOnly;
    const DriverRun beats = runDriver(beatsOnly, audio, settingsOf(false, BeatGrid::tracker));
    EXPECT_FALSE(beatsOnly.hasChordEngine());
    EXPECT_TRUE(beats.result.chords.empty());
    EXPECT_EQ(beats.result.marks, extended.result.marks);
    EXPECT_EQ(beats.result.tempo, extended.result.tempo);
    EXPECT_EQ(beats.result.marksPerBar, extended.result.marksPerBar);
    EXPECT_EQ(beats.result.firstDownbeat, extended.result.firstDownbeat);
}

TEST(AnalysisDriver, GivenBeatsAreTheGridAsFarAsTheyLieWithinTheAudio)
{
    const DriverAudio audio = band();
    AnalysisDriver tracked;
    const DriverRun onTracker = runDriver(tracked, audio);
    ASSERT_TRUE(onTracker.completed);
    const std::vector<float>& marks = onTracker.result.marks;
    const float end = static_cast<float>(static_cast<double>(audio.channels[0].size()) / audio.sampleRate);
    ASSERT_LE(marks.back(), end);

    // The tracker's own marks as a beat file, with times before 0 and past
    // the end around them: the tracker's chords, two beats dropped.
    std::vector<float> times{-0.5f};
    times.insert(times.end(), marks.begin(), marks.end());
    times.push_back(end + 1.0f);
    AnalysisDriver given;
    const DriverRun onFile = runDriver(given, audio, settingsOf(true, BeatGrid::file, times));
    EXPECT_FALSE(given.hasTracker());
    EXPECT_TRUE(onFile.result.marks.empty());
    EXPECT_EQ(onFile.result.droppedBeats, 2u);
    EXPECT_FALSE(onFile.result.beatFileUnused);
    expectSameChords(onFile.result.chords, onTracker.result.chords);

    // No beat after 0 within the audio: no grid, as when none is asked for.
    AnalysisDriver none;
    const DriverRun noGrid = runDriver(none, audio, settingsOf(true, BeatGrid::none));
    AnalysisDriver unused;
    const DriverRun outside = runDriver(unused, audio, settingsOf(true, BeatGrid::file, {0.0f, -1.0f, end + 1.0f}));
    EXPECT_EQ(outside.result.droppedBeats, 2u);
    EXPECT_TRUE(outside.result.beatFileUnused);
    expectSameChords(outside.result.chords, noGrid.result.chords);
    EXPECT_FALSE(noGrid.result.beatFileUnused);
}

TEST(AnalysisDriver, ACancelBeforeTheCollectionAnswersFalseAfterTheStepInProgress)
{
    const DriverAudio audio = sineTriads(22050, 3.0);
    const auto numBlocks = static_cast<int>(audio.channels[0].size() / kAnalysisBlockFrames + 1);

    // The callback runs after each block and before the engine's finish, the
    // tracker's finish, the beat tracking and the caller's collection. A
    // cancel raised on call numBlocks + k stops the run before step k.
    for (int k = 0; k <= 4; ++k)
    {
        SCOPED_TRACE("cancel raised on call numBlocks + " + std::to_string(k));
        AnalysisDriver driver;
        StageLog log;
        driver.setStageClock(&log);
        MemorySource source(audio.channels, audio.sampleRate);
        driver.prepare(source, {});
        AnalysisProgress progress;
        int calls = 0;
        progress.callback = [&] {
            if (++calls == numBlocks + k)
                progress.cancel = true;
        };

        EXPECT_FALSE(driver.run(source, progress));
        EXPECT_EQ(calls, numBlocks + std::max(k, 1));
        const AnalysisStage finishing[] = {AnalysisStage::chordsFinish, AnalysisStage::trackerFinish};
        for (int step = 0; step < 2; ++step)
            EXPECT_EQ(std::count(log.stages.begin(), log.stages.end(), finishing[step]), step < k - 1 ? 1 : 0);
    }
}

TEST(AnalysisDriver, CountsOddSamplesAsFarAsItReadsAndAgainForEveryFile)
{
    DriverAudio audio = sineTriads(44100, 4.0);
    audio.channels.push_back(audio.channels[0]);
    const std::size_t last = audio.channels[0].size() - 1;
    audio.channels[0][10] = std::numeric_limits<float>::quiet_NaN();
    audio.channels[1][5000] = std::numeric_limits<float>::infinity();
    audio.channels[0][70000] = kMaxSampleMagnitude;
    audio.channels[0][70001] = std::nextafter(kMaxSampleMagnitude, std::numeric_limits<float>::infinity());
    audio.channels[1][90000] = -1.0e17f;
    audio.channels[1][last] = -std::numeric_limits<float>::infinity();

    AnalysisDriver driver;
    ASSERT_TRUE(runDriver(driver, audio).completed);
    EXPECT_EQ(driver.getNumOfNonFiniteSamples(), 3);
    EXPECT_EQ(driver.getNumOfOutOfRangeSamples(), 2);

    // A file whose header claims more frames than it holds ends where they
    // end.
    const DriverAudio clean = sineTriads(44100, 4.0);
    MemorySource truncated(clean.channels, clean.sampleRate, 2 * static_cast<std::int64_t>(clean.channels[0].size()));
    driver.prepare(truncated, {});
    EXPECT_EQ(driver.getNumOfNonFiniteSamples(), 0);
    AnalysisProgress progress;
    EXPECT_TRUE(driver.run(truncated, progress));
    EXPECT_EQ(driver.getNumOfFramesRead(), static_cast<std::int64_t>(clean.channels[0].size()));
    EXPECT_LT(progress.progress.load(), 1.0f);
    EXPECT_FALSE(driver.collect(DictionaryType::extended, false).chords.empty());

    driver.release();
    EXPECT_EQ(driver.getNumOfFramesRead(), 0);
    EXPECT_FALSE(driver.hasChordEngine());
    EXPECT_FALSE(driver.hasTracker());
}

// Sustained chords give the tracker no onsets to track: it runs, finds no
// beats, and the result says so; its chords are those without a grid. A
// band's beats say nothing, and neither does a grid the tracker did not
// make.
TEST(AnalysisDriver, ATrackerThatFindsNoBeatsIsSaidToAndTheChordsComeWithoutAGrid)
{
    const DriverAudio sustained = sineTriads(44100, 6.0);
    AnalysisDriver driver;
    const DriverRun none = runDriver(driver, sustained);
    ASSERT_TRUE(none.completed);
    EXPECT_TRUE(driver.hasTracker());
    EXPECT_TRUE(none.result.marks.empty());
    EXPECT_TRUE(none.result.noBeatsFound);
    AnalysisDriver ungridded;
    const DriverRun free = runDriver(ungridded, sustained, settingsOf(true, BeatGrid::none));
    expectSameChords(none.result.chords, free.result.chords);
    EXPECT_FALSE(free.result.noBeatsFound);

    AnalysisDriver banded;
    const DriverRun beats = runDriver(banded, band());
    EXPECT_FALSE(beats.result.marks.empty());
    EXPECT_FALSE(beats.result.noBeatsFound);
}

TEST(AnalysisDriver, ARateTheTrackerRefusesIsNamedAndTheChordsComeWithoutAGrid)
{
    const DriverAudio audio = sineTriads(8000, 12.0);
    AnalysisDriver driver;
    const DriverRun low = runDriver(driver, audio);
    ASSERT_TRUE(low.completed);
    EXPECT_FALSE(driver.hasTracker());
    EXPECT_EQ(driver.getTrackerStatus(), kBeatSampleRateTooLow);
    EXPECT_EQ(driver.describeTrackerFailure(), "the beat grid needs at least 11025 Hz");
    EXPECT_TRUE(low.result.marks.empty());

    AnalysisDriver ungridded;
    expectSameChords(low.result.chords, runDriver(ungridded, audio, settingsOf(true, BeatGrid::none)).result.chords);
    EXPECT_EQ(ungridded.describeTrackerFailure(), "");

    // At 11025 Hz there is nothing to say.
    AnalysisDriver lowest;
    runDriver(lowest, sineTriads(11025, 6.0));
    EXPECT_TRUE(lowest.hasTracker());
    EXPECT_EQ(lowest.describeTrackerFailure(), "");
}
