#include "beats/base/StatusCodes.h"
#include "beats/results/CpolSENAResultIf.h"
#include "beats/tempo/BeatPeriodHistogram.h"
#include "beats/trackers/CpolSENA.h"
#include "support/rhythm/EventMatch.h"
#include "support/rhythm/MarkGrid.h"
#include "support/rhythm/Render.h"
#include "support/rhythm/TempoAccuracy.h"
#include "tests/beats/trackers/TrackerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace cpolSENATest
{
namespace
{
using rhythm::Pattern;
using rhythm::RhythmCase;

constexpr int kRate = 44100;
constexpr std::array kApplicationBlock{1024};

RhythmCase at(Pattern p, double bpm, int rate = kRate, double seconds = 20.0, std::uint64_t seed = 1)
{
    return {.sampleRate = rate, .seconds = seconds, .tempoStart = bpm, .tempoEnd = bpm, .pattern = p, .seed = seed};
}

TrackerPtr makeVersionZero(int rate = kRate, int channels = 1)
{
    CpolSENA_If* raw = nullptr;
    EXPECT_EQ(CpolSENA_If::createInstance(raw, rate, channels, 0, 30.0f), kBeatSuccess);
    return TrackerPtr(raw);
}

// What the stand-in estimator was asked and answers.
struct EstimatorLog
{
    float answer = 0.0f;
    int calls = 0;
    int numOfSamples = 0;
    int firstSound = -1; // index of the first sample that is not 0
};
EstimatorLog estimatorLog;

float standInEstimator(const float* pfAudio, int iNumOfSamples, int /*iSampleRate*/)
{
    ++estimatorLog.calls;
    estimatorLog.numOfSamples = iNumOfSamples;
    const float* sound = std::find_if(pfAudio, pfAudio + iNumOfSamples, [](float x) { return x != 0.0f; });
    estimatorLog.firstSound = sound == pfAudio + iNumOfSamples ? -1 : static_cast<int>(sound - pfAudio);
    return estimatorLog.answer;
}

TrackerPtr makeWithStandIn(float answer, int rate = kRate)
{
    estimatorLog = EstimatorLog{.answer = answer};
    CpolSENA_If* raw = nullptr;
    EXPECT_EQ(CpolSENA::createInstance(raw, rate, 1, standInEstimator), kBeatSuccess);
    return TrackerPtr(raw);
}

std::vector<double> timesOf(const std::vector<BeatPosition>& row, int rate)
{
    std::vector<double> t;
    for (const BeatPosition& b : row)
        t.push_back(static_cast<double>(b.iPosition) / rate);
    return t;
}

std::vector<BeatMark> marksAt(std::initializer_list<float> tempi)
{
    std::vector<BeatMark> marks;
    for (const float t : tempi)
        marks.push_back({0, 1.0f, t, 1.0f});
    return marks;
}

float tempoOf(BeatPeriodHistogram& h, const std::vector<BeatMark>& marks)
{
    return h.findTempo(marks.data(), static_cast<int>(marks.size()));
}
} // namespace

TEST(BeatPeriodHistogram, BinsOfAHundredSamplesFrom240To50Bpm)
{
    BeatPeriodHistogram h(kRate);
    // 0.6 x 44100 = 26460: 240 BPM is bin 110.25, 50 BPM bin 529.2.
    EXPECT_EQ(h.getLowestBin(), 110);
    EXPECT_EQ(h.getNumOfBins(), 420);
    EXPECT_EQ(h.findBin(120.0f), 220);     // 220.5
    EXPECT_EQ(h.getBinTempo(220), 120.0f); // 120.27
    EXPECT_EQ(h.findBin(112.0f), 236);
    EXPECT_EQ(h.getBinTempo(236), 112.0f);
    // Tempi are cut to a tenth first: 120.09 reads as 120.0.
    EXPECT_EQ(h.findBin(120.09f), 220);
    EXPECT_EQ(h.findBin(239.99f), 110);
    EXPECT_EQ(h.findBin(50.01f), 529);

    EXPECT_EQ(tempoOf(h, marksAt({120, 120, 120})), 120.0f);
    // The first fullest bin wins: 112 (bin 236) and 120 (bin 220) tie, and
    // the shorter period comes first.
    EXPECT_EQ(tempoOf(h, marksAt({112, 112, 120, 120, 90})), 120.0f);
    EXPECT_EQ(tempoOf(h, marksAt({112, 112, 112, 120, 120})), 112.0f);
    // Only tempi strictly between 50 and 240 count; with none there is no
    // tempo, not the first bin's 240.
    EXPECT_EQ(tempoOf(h, marksAt({50, 240, 0, 300})), 0.0f);
    EXPECT_EQ(tempoOf(h, marksAt({50, 240, 90})), 90.0f);
    EXPECT_EQ(tempoOf(h, {}), 0.0f);

    BeatPeriodHistogram low(11025);
    EXPECT_EQ(low.getLowestBin(), 27);           // 27.56
    EXPECT_EQ(low.getNumOfBins(), 132 - 27 + 1); // 132.3
}

// The estimate decides the tempo unless the beat periods of a first tracking
// run disagree by more than 6 %. A stand-in answers the estimate.
TEST(CpolSENA, TheBeatPeriodsCheckTheEstimate)
{
    const struct
    {
        const char* name;
        double bpm;     // of the clicks
        float estimate; // of the stand-in
        float tempo;    // after the finish
    } cases[] = {
        // 50 is doubled to 100; the beat periods read 112, 12 % apart.
        {"a slow estimate doubled, then replaced", 112, 50.0f, 112.0f},
        // 100 against 104: 4 % apart, the estimate stands.
        {"an estimate within 6 % stands", 104, 50.0f, 100.0f},
        // 180 is halved to 90, which the beat periods confirm.
        {"a fast estimate halved", 90, 180.0f, 90.0f},
        // Without an estimate there is nothing to check.
        {"no estimate", 112, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const rhythm::Fixture f = rhythm::makeFixture(at(Pattern::clicks, c.bpm, kRate, 20.0, 501));
        TrackerPtr tracker = makeWithStandIn(c.estimate);
        feedBlocks(*tracker, f.audio, kApplicationBlock);
        ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
        EXPECT_EQ(estimatorLog.calls, 1);
        EXPECT_EQ(tracker->getTempo(), c.tempo);
    }
}

// Five or six onsets are too few to track: no beat period counts, and the
// estimate stands instead of the empty histogram's first bin (240 BPM,
// halved 120). Six onsets are enough to learn from, but learning leaves no
// beats.
TEST(CpolSENA, WithoutBeatPeriodsTheEstimateStands)
{
    for (const int clicks : {5, 6})
    {
        SCOPED_TRACE(clicks);
        std::vector<float> x(4 * kRate, 0.0f);
        for (int k = 0; k < clicks; ++k)
            x[11025 + 22050 * k] = 1.0f;
        TrackerPtr tracker = makeWithStandIn(100.0f);
        feedBlocks(*tracker, {x}, kApplicationBlock);
        ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
        BeatMark* onsets = nullptr;
        BeatTrackHypothesis* hypotheses = nullptr;
        int count = 0;
        int numOfHypotheses = 0;
        float exponent = 0.0f;
        ASSERT_EQ(tracker->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr, nullptr),
                  kBeatSuccess);
        EXPECT_EQ(count, clicks);
        EXPECT_EQ(estimatorLog.calls, 1);
        EXPECT_EQ(tracker->getNumOfBeats(0), 0);
        EXPECT_EQ(tracker->getTempo(), 100.0f);
    }
}

TEST(CpolSENA, WithoutTempoEstimationTheBeatsSeedFromOnsetIntervals)
{
    const RhythmCase c = at(Pattern::drums, 120, kRate, 20.0, 502);
    const rhythm::Fixture f = rhythm::makeFixture(c);
    TrackerPtr tracker = makeWithStandIn(100.0f);
    feedBlocks(*tracker, f.audio, kApplicationBlock);
    ASSERT_EQ(tracker->finishProcessing(false), kBeatSuccess);
    EXPECT_EQ(estimatorLog.calls, 0);
    EXPECT_EQ(tracker->getTempo(), 0.0f);
    ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    EXPECT_EQ(tracker->getTempo(), 0.0f);
    const double average = tracker->getAverageTempo(0);
    std::printf("[ measured ] drums 120 without an estimate: average tempo %.3f, %d marks\n", average,
                tracker->getNumOfBeats(0));
    EXPECT_TRUE(rhythm::scoreTempo(average, 120.0).acc2) << average;
    EXPECT_GT(tracker->getNumOfBeats(0), 40);
}

TEST(CpolSENA, BarsHaveEightMarksAndTheFirstDownbeatComesAfterTheFinish)
{
    const rhythm::Fixture f = rhythm::makeFixture(at(Pattern::drums, 120, kRate, 12.0, 503));
    TrackerPtr tracker = makeVersionZero();
    for (const int row : {0, 1, 7})
    {
        EXPECT_EQ(tracker->getBeatsPerBar(row), 8);
        EXPECT_EQ(tracker->getFirstDownbeatIndex(0, row), -1);
        EXPECT_EQ(tracker->getFirstDownbeatIndex(8, row), -1);
        EXPECT_EQ(tracker->getNumOfBeats(row), 0);
    }
    feedBlocks(*tracker, f.audio, kApplicationBlock);
    EXPECT_EQ(tracker->getFirstDownbeatIndex(8, 0), -1);
    ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
    // A bar phase of 0 beats per bar is 0.
    EXPECT_EQ(tracker->getFirstDownbeatIndex(0, 0), 0);
    const int phase = tracker->getFirstDownbeatIndex(8, 0);
    EXPECT_GE(phase, 0);
    EXPECT_LT(phase, 8);
    ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    ASSERT_GT(tracker->getNumOfBeats(0), 16);
    EXPECT_EQ(tracker->getBeatsPerBar(0), 8);
    EXPECT_EQ(tracker->setPreferQuadrupleMeter(true), 0);
    EXPECT_EQ(tracker->getBeatsPerBar(0), 8);

    // The result: first downbeat for 0 beats per bar, the average tempo,
    // eight marks per bar and row 0 whatever row is asked for.
    CpolSENAResultIf* result = nullptr;
    ASSERT_TRUE(CpolSENAResultIf::createInstance(result));
    ASSERT_EQ(tracker->getResult(result, 1), kBeatSuccess);
    EXPECT_EQ(result->getFirstDownbeatIndex(), 0);
    EXPECT_EQ(result->getBeatsPerBar(), 8);
    EXPECT_EQ(result->getTempo(), tracker->getAverageTempo(0));
    const std::vector<BeatPosition> row = readRow(*tracker, 3);
    ASSERT_EQ(result->getNumOfBeats(), static_cast<int>(row.size()));
    for (std::size_t k = 0; k < row.size(); ++k)
        EXPECT_EQ(result->getBeatValue(static_cast<int>(k), 0), static_cast<float>(row[k].iPosition / 44100.0));
    EXPECT_EQ(tracker->getResult(nullptr, 0), kBeatInvalidArgument);
    CpolSENAResultIf::destroyInstance(result);
}

// The buffer starts at the first onset and, once it holds 24 s from there,
// takes nothing more: the estimate sees the music's start, not its end.
TEST(CpolSENA, TheBufferKeepsTwentyFourSecondsFromTheFirstOnset)
{
    RhythmCase c = at(Pattern::clicks, 120, kRate, 28.0, 504);
    c.perturb.leadInSeconds = 2.0;
    const rhythm::Fixture f = rhythm::makeFixture(c);
    const int firstClick = 2 * kRate;
    ASSERT_NE(f.audio[0][firstClick], 0.0f);

    TrackerPtr tracker = makeWithStandIn(120.0f);
    // 10 s in: the samples from the first onset on.
    std::vector<std::vector<float>> head{std::vector<float>(f.audio[0].begin(), f.audio[0].begin() + 10 * kRate)};
    feedBlocks(*tracker, head, kApplicationBlock);
    EXPECT_FALSE(tracker->isTempoEstimateReady());
    EXPECT_EQ(tracker->getTempoEstimate(), 120.0f);
    const int cut = 10 * kRate - estimatorLog.numOfSamples;
    std::printf("[ measured ] buffer cut at %d, first sound at %d of the buffer\n", cut, estimatorLog.firstSound);
    EXPECT_EQ(cut + estimatorLog.firstSound, firstClick);
    EXPECT_NEAR(cut, firstClick, 0.05 * kRate);

    // 30 s in: full, and it stays so. The block that fills it pushes out as
    // many of the oldest samples as it does not fit: the first block past
    // the cut plus 24 s ends at 10 s + 690 blocks, 960 samples past it. The
    // first click has gone, the buffer's first sound is the second.
    std::vector<std::vector<float>> tail{std::vector<float>(f.audio[0].begin() + 10 * kRate, f.audio[0].end())};
    feedBlocks(*tracker, tail, kApplicationBlock);
    EXPECT_TRUE(tracker->isTempoEstimateReady());
    tracker->getTempoEstimate();
    EXPECT_EQ(estimatorLog.numOfSamples, 24 * kRate);
    const int start = 10 * kRate + 690 * 1024 - 24 * kRate;
    ASSERT_EQ(start - cut, 960);
    EXPECT_EQ(start + estimatorLog.firstSound, firstClick + kRate / 2);
}

TEST(CpolSENA, TooLittleAudioForAnEstimateKeepsTheInputOpen)
{
    std::vector<float> x(4000, 0.0f);
    x[100] = 1.0f;
    TrackerPtr tracker = makeWithStandIn(120.0f);
    float* channel = x.data();
    ASSERT_EQ(tracker->process(&channel, 4000), kBeatSuccess);
    EXPECT_EQ(tracker->getTempoEstimate(), 0.0f);
    ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
    EXPECT_EQ(estimatorLog.calls, 0);
    EXPECT_EQ(tracker->getTempo(), 0.0f);
    // The buffer stays: more input and a second finish, now with an estimate.
    EXPECT_EQ(tracker->process(&channel, 4000), kBeatSuccess);
    EXPECT_EQ(tracker->finishProcessing(true), kBeatSuccess);
    EXPECT_EQ(estimatorLog.calls, 1);
    EXPECT_EQ(tracker->process(&channel, 4000), kBeatNotReady);
}

// Once the finish has released the buffer, input and a second finish are
// refused and change nothing; a reset brings the buffer back.
TEST(CpolSENA, AfterTheBufferIsReleased)
{
    const rhythm::Fixture f = rhythm::makeFixture(at(Pattern::clicks, 120, kRate, 12.0, 505));
    for (const bool estimate : {true, false})
    {
        SCOPED_TRACE(estimate ? "with an estimate" : "without");
        TrackerPtr tracker = makeWithStandIn(125.0f);
        feedBlocks(*tracker, f.audio, kApplicationBlock);
        ASSERT_EQ(tracker->finishProcessing(estimate), kBeatSuccess);
        ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
        const float tempo = tracker->getTempo();
        const std::vector<BeatPosition> before = readRow(*tracker, 0);
        ASSERT_GT(before.size(), 20u);
        const int calls = estimatorLog.calls;

        std::vector<float> more(1024, 0.5f);
        float* channel = more.data();
        EXPECT_EQ(tracker->process(&channel, 1024), kBeatNotReady);
        EXPECT_EQ(tracker->finishProcessing(true), kBeatNotReady);
        EXPECT_EQ(tracker->getTempoEstimate(), tempo);
        EXPECT_EQ(estimatorLog.calls, calls);
        EXPECT_EQ(tracker->getTempo(), tempo);
        ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
        const std::vector<BeatPosition> after = readRow(*tracker, 0);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t k = 0; k < after.size(); ++k)
            EXPECT_EQ(after[k].iPosition, before[k].iPosition);

        // After a reset the same input gives the same beats again.
        ASSERT_EQ(tracker->reset(), kBeatSuccess);
        EXPECT_EQ(tracker->getNumOfBeats(0), 0);
        EXPECT_EQ(tracker->getFirstDownbeatIndex(0, 0), -1);
        EXPECT_EQ(tracker->getTempo(), 0.0f);
        feedBlocks(*tracker, f.audio, kApplicationBlock);
        ASSERT_EQ(tracker->finishProcessing(estimate), kBeatSuccess);
        ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
        EXPECT_EQ(tracker->getTempo(), tempo);
        const std::vector<BeatPosition> again = readRow(*tracker, 0);
        ASSERT_EQ(again.size(), before.size());
        for (std::size_t k = 0; k < again.size(); ++k)
            EXPECT_EQ(again[k].iPosition, before[k].iPosition);
    }
}

// Blocks larger than the onset tracker's piece are cut: any block size gives
// the same tempo and beats.
TEST(CpolSENA, BeatsDoNotDependOnTheBlockSize)
{
    const rhythm::Fixture f = rhythm::makeFixture(at(Pattern::drums, 100, kRate, 15.0, 506));
    std::vector<BeatPosition> reference;
    float referenceTempo = 0.0f;
    for (const int block : {1024, 100000, 32769, 777})
    {
        SCOPED_TRACE(block);
        TrackerPtr tracker = makeVersionZero();
        feedBlocks(*tracker, f.audio, std::array{block});
        ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
        ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
        const std::vector<BeatPosition> row = readRow(*tracker, 0);
        if (reference.empty())
        {
            reference = row;
            referenceTempo = tracker->getTempo();
            ASSERT_GT(reference.size(), 20u);
            continue;
        }
        EXPECT_EQ(tracker->getTempo(), referenceTempo);
        ASSERT_EQ(row.size(), reference.size());
        for (std::size_t k = 0; k < row.size(); ++k)
            EXPECT_EQ(row[k].iPosition, reference[k].iPosition);
    }
}

TEST(CpolSENA, SilenceFinishesWithoutATempoOrBeats)
{
    const std::vector<std::vector<float>> silence{std::vector<float>(3 * kRate, 0.0f)};
    TrackerPtr tracker = makeVersionZero();
    feedBlocks(*tracker, silence, kApplicationBlock);
    EXPECT_EQ(tracker->getTempoEstimate(), 0.0f);
    ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
    EXPECT_EQ(tracker->getTempo(), 0.0f);
    ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    EXPECT_EQ(tracker->getNumOfBeats(0), 0);
    EXPECT_EQ(tracker->getAverageTempo(0), 0.0f);
    EXPECT_EQ(tracker->getFirstDownbeatIndex(8, 0), 0);
    CpolSENAResultIf* result = nullptr;
    ASSERT_TRUE(CpolSENAResultIf::createInstance(result));
    ASSERT_EQ(tracker->getResult(result, 0), kBeatSuccess);
    EXPECT_EQ(result->getNumOfBeats(), 0);
    EXPECT_EQ(result->getTempo(), 0.0f);
    EXPECT_EQ(result->getBeatsPerBar(), 8);
    CpolSENAResultIf::destroyInstance(result);
}

// The buffer holds the channel sum and the onset tracker sees every channel:
// two identical channels track as one.
TEST(CpolSENA, TwoIdenticalChannelsTrackAsOne)
{
    const rhythm::Fixture f = rhythm::makeFixture(at(Pattern::drums, 110, kRate, 12.0, 508));
    std::vector<std::vector<BeatPosition>> rows;
    std::vector<float> tempi;
    for (const int channels : {1, 2})
    {
        TrackerPtr tracker = makeVersionZero(kRate, channels);
        feedBlocks(*tracker, std::vector<std::vector<float>>(channels, f.audio[0]), std::array{40000});
        ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
        ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
        rows.push_back(readRow(*tracker, 0));
        tempi.push_back(tracker->getTempo());
    }
    EXPECT_GT(tempi[0], 0.0f);
    EXPECT_EQ(tempi[1], tempi[0]);
    ASSERT_GT(rows[0].size(), 20u);
    ASSERT_EQ(rows[1].size(), rows[0].size());
    for (std::size_t k = 0; k < rows[0].size(); ++k)
        EXPECT_EQ(rows[1][k].iPosition, rows[0][k].iPosition);
}

TEST(CpolSENA, InvalidArguments)
{
    TrackerPtr tracker = makeVersionZero(kRate, 2);
    std::vector<float> samples(64, 0.0f);
    float* oneMissing[] = {samples.data(), nullptr};
    EXPECT_EQ(tracker->process(nullptr, 64), kBeatInvalidArgument);
    EXPECT_EQ(tracker->process(oneMissing, 64), kBeatInvalidArgument);
    EXPECT_EQ(tracker->process(oneMissing, -1), kBeatInvalidArgument);
    EXPECT_EQ(tracker->process(nullptr, 0), kBeatSuccess);
    EXPECT_EQ(tracker->setTempo(-1.0f), kBeatInvalidArgument);

    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    EXPECT_EQ(tracker->getAnalysisData(&onsets, &count, &hypotheses, nullptr, &exponent, nullptr, nullptr),
              kBeatInvalidArgument);
    EXPECT_EQ(tracker->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr, nullptr),
              kBeatNotReady);
    EXPECT_EQ(numOfHypotheses, 7);
    BeatTrackHypothesis zeroPeriods[7] = {};
    EXPECT_EQ(tracker->setAnalysisData(nullptr, 0, zeroPeriods, 7, 1.0f, 0, 0), kBeatInvalidArgument);
    BeatPosition beat{};
    EXPECT_EQ(tracker->getBeat(&beat, 0, 0), kBeatInvalidArgument);
    EXPECT_EQ(tracker->getBeat(nullptr, 0, 0), kBeatInvalidArgument);
}

// What one tracker learnt, imported into another with the same tempo, tracks
// the same beats; the bar arguments are neither kept nor reported.
TEST(CpolSENA, AnalysisDataRoundTrip)
{
    const rhythm::Fixture f = rhythm::makeFixture(at(Pattern::drums, 120, kRate, 12.0, 507));
    TrackerPtr source = makeVersionZero();
    feedBlocks(*source, f.audio, kApplicationBlock);
    ASSERT_EQ(source->finishProcessing(true), kBeatSuccess);
    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    int downbeat = -1;
    int barLength = -1;
    ASSERT_EQ(source->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, &downbeat, &barLength),
              kBeatSuccess);
    EXPECT_EQ(numOfHypotheses, 7);
    EXPECT_EQ(downbeat, 0);
    EXPECT_EQ(barLength, 0);
    ASSERT_GT(count, 6);

    TrackerPtr copy = makeVersionZero();
    ASSERT_EQ(copy->setTempo(source->getTempo()), kBeatSuccess);
    ASSERT_EQ(copy->setAnalysisData(onsets, count, hypotheses, numOfHypotheses, exponent, 5000, 88200), kBeatSuccess);
    ASSERT_EQ(copy->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, &downbeat, &barLength),
              kBeatSuccess);
    EXPECT_EQ(downbeat, 0);
    EXPECT_EQ(barLength, 0);
    ASSERT_EQ(copy->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    ASSERT_EQ(source->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    const std::vector<BeatPosition> expected = readRow(*source, 0);
    const std::vector<BeatPosition> actual = readRow(*copy, 0);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k)
        EXPECT_EQ(actual[k].iPosition, expected[k].iPosition);
}

namespace
{
struct VersionZeroCase
{
    const char* name;
    RhythmCase record;
    double minF; // against the half-beat grid of the reported tempo: measured, less a margin
};

void PrintTo(const VersionZeroCase& c, std::ostream* os)
{
    *os << c.name;
}

// Measured F: 0.974, 0.994, 0.995 for clicks and 0.983, 1.0, 0.995 for
// drums, all at the true tempo (within 0.3 %); pinned 0.02 lower.
const VersionZeroCase kEndToEnd[] = {
    {"clicks 90", at(Pattern::clicks, 90, 44100, 20.0, 511), 0.95},
    {"clicks 120", at(Pattern::clicks, 120, 48000, 20.0, 512), 0.97},
    {"clicks 150", at(Pattern::clicks, 150, 22050, 20.0, 513), 0.97},
    {"drums 90", at(Pattern::drums, 90, 48000, 20.0, 514), 0.96},
    {"drums 120", at(Pattern::drums, 120, 22050, 20.0, 515), 0.98},
    {"drums 150", at(Pattern::drums, 150, 44100, 20.0, 516), 0.97},
};

class VersionZeroEndToEnd : public ::testing::TestWithParam<VersionZeroCase>
{
};

TEST_P(VersionZeroEndToEnd, TempoAndBeats)
{
    const VersionZeroCase& c = GetParam();
    const rhythm::Fixture fixture = rhythm::makeFixture(c.record);
    TrackerPtr tracker = makeVersionZero(c.record.sampleRate);
    feedBlocks(*tracker, fixture.audio, kApplicationBlock);
    ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
    ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);

    const double truth = c.record.tempoStart;
    const double tempo = tracker->getTempo();
    ASSERT_GT(tempo, 0.0);
    const int octaves = static_cast<int>(std::lround(std::log2(tempo / truth)));
    const double octaveError = std::abs(tempo / (truth * std::exp2(octaves)) - 1.0);
    const std::vector<double> grid = rhythm::halfBeatGrid(c.record, octaves);
    const std::vector<double> marks = timesOf(readRow(*tracker, 0), c.record.sampleRate);
    const rhythm::EventMatch m = rhythm::matchEvents(grid, marks, rhythm::kBeatWindow);
    std::printf("[ measured ] version 0, %s: tempo %.3f (truth %.1f, %d octaves, off %.4f), average %.3f, F %.4f, "
                "median %.2f ms, %zu marks\n",
                c.name, tempo, truth, octaves, octaveError, tracker->getAverageTempo(0), m.fMeasure,
                1000 * m.medianError, marks.size());
    EXPECT_LE(octaveError, 0.015);
    EXPECT_GE(m.fMeasure, c.minF);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VersionZeroEndToEnd, ::testing::ValuesIn(kEndToEnd),
                         [](const ::testing::TestParamInfo<VersionZeroCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });
} // namespace
} // namespace cpolSENATest
