#include "beats/base/StatusCodes.h"
#include "beats/results/CpolSENAResultIf.h"
#include "beats/trackers/CpolSENA_If.h"
#include "dsp/memory/DestroyingPtr.h"
#include "support/rhythm/Render.h"
#include "tests/beats/onsets/OnsetTrackerRun.h"
#include "tests/beats/trackers/TrackerRun.h"
#include "tests/dsp/CountingMemoryHooks.h"
#include "tests/support/AllocatedBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace cpolSENA_IfTest
{
namespace
{
using rhythm::Pattern;

using ResultPtr = DestroyingPtr<CpolSENAResultIf, CpolSENAResultIf::destroyInstance>;

ResultPtr makeResult()
{
    CpolSENAResultIf* raw = nullptr;
    CpolSENAResultIf::createInstance(raw);
    return ResultPtr(raw);
}

TrackerPtr makeTracker(int rate = 44100, int channels = 1)
{
    CpolSENA_If* raw = nullptr;
    EXPECT_EQ(CpolSENA_If::createInstance(raw, rate, channels, 1, 30.0f), kBeatSuccess);
    return TrackerPtr(raw);
}

// The onsets a finished tracker exports.
std::vector<BeatMark> readOnsets(CpolSENA_If& tracker)
{
    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    EXPECT_EQ(tracker.getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr, nullptr),
              kBeatSuccess);
    return std::vector<BeatMark>(onsets, onsets + count);
}

const rhythm::Fixture& clicks120()
{
    static const rhythm::Fixture f = rhythm::makeFixture({.seconds = 10, .pattern = Pattern::clicks, .seed = 41});
    return f;
}

// Version 0 has no use for the window. A rate outside the files the system
// analyses is an invalid argument; one the tracker cannot work at, or no
// channel, has its own code, not that of exhausted memory.
int expectedCreateStatus(int rate, int channels, int version, float window)
{
    if (rate < 4000 || rate > 768000 || version < 0 || version > 1 ||
        (version == 1 && !(window > 0.0f && window <= 300.0f)))
        return kBeatInvalidArgument;
    if (rate < 11025)
        return kBeatSampleRateTooLow;
    if (channels < 1)
        return kBeatInvalidChannelCount;
    return kBeatSuccess;
}

TEST(CpolSENA_If, FactoryTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const int rate : {1, 3999, 4000, 8000, 11024, 11025, 44100, 768000, 768001})
        for (const int channels : {0, 1, 2})
            for (const int version : {-1, 0, 1, 2})
                for (const float window : {30.0f, 0.0f, -1.0f, nan, 301.0f})
                {
                    SCOPED_TRACE(::testing::Message() << rate << " Hz, " << channels << " channels, version " << version
                                                      << ", " << window << " s");
                    CpolSENA_If* p = reinterpret_cast<CpolSENA_If*>(&p); // not null before the call
                    const int status = CpolSENA_If::createInstance(p, rate, channels, version, window);
                    EXPECT_EQ(status, expectedCreateStatus(rate, channels, version, window));
                    EXPECT_EQ(p == nullptr, status != kBeatSuccess);
                    if (p != nullptr)
                    {
                        EXPECT_EQ(CpolSENA_If::destroyInstance(p), kBeatSuccess);
                        EXPECT_EQ(p, nullptr);
                    }
                }
}

// Rates and channel counts a damaged file header can give: each answers its
// code before anything large is allocated. A rate outside 4 kHz to 768 kHz
// and a channel count above 1024 are invalid arguments; a rate below
// 11025 Hz or no channel leaves the onset tracker unbuilt, with its code.
// The buffers grow with the input, so even a 768 kHz tracker starts small.
TEST(CpolSENA_If, HostileRatesAndChannelCountsAreRefusedBeforeAllocating)
{
    constexpr int kMaxInt = std::numeric_limits<int>::max();
    struct Case
    {
        int rate;
        int channels;
        int status;
    };
    const Case cases[] = {
        {0, 1, kBeatInvalidArgument},
        {1, 1, kBeatInvalidArgument},
        {3999, 1, kBeatInvalidArgument},
        {4000, 1, kBeatSampleRateTooLow},
        {11024, 1, kBeatSampleRateTooLow},
        {768000, 1, kBeatSuccess},
        {768000, 1024, kBeatSuccess},
        {768001, 1, kBeatInvalidArgument},
        {100000000, 1, kBeatInvalidArgument},
        {kMaxInt, 1, kBeatInvalidArgument},
        {44100, 0, kBeatInvalidChannelCount},
        {44100, -1, kBeatInvalidChannelCount},
        {44100, 1025, kBeatInvalidArgument},
        {44100, 1000000000, kBeatInvalidArgument},
        {kMaxInt, 1000000000, kBeatInvalidArgument},
    };
    // The bar analysis's chroma frames grow with the rate, keeping their
    // frequency resolution: 7.2 MB in all at 768 kHz, 1.4 MB at 44.1 kHz.
    constexpr std::int64_t kFewMegabytes = 8 << 20;
    for (const int version : {0, 1})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message()
                         << "version " << version << ", " << c.rate << " Hz, " << c.channels << " channels");
            CpolSENA_If* p = nullptr;
            AllocatedBytes bytes;
            EXPECT_EQ(CpolSENA_If::createInstance(p, c.rate, c.channels, version, 30.0f), c.status);
            EXPECT_LT(bytes.total(), kFewMegabytes);
            EXPECT_EQ(p == nullptr, c.status != kBeatSuccess);
            if (p != nullptr)
                CpolSENA_If::destroyInstance(p);
        }
}

// The growing buffer gives the tracker's beats and tempo at a high rate as
// a buffer of full size would: the windows see the same audio.
TEST(CpolSENA_If, HighRateTrackerFindsTheBeatsOfItsAudio)
{
    constexpr int kRate = 192000;
    const rhythm::Fixture f =
        rhythm::makeFixture({.sampleRate = kRate, .seconds = 40, .pattern = Pattern::clicks, .seed = 43});
    for (const int version : {0, 1})
    {
        CpolSENA_If* raw = nullptr;
        ASSERT_EQ(CpolSENA_If::createInstance(raw, kRate, 1, version, 30.0f), kBeatSuccess);
        TrackerPtr tracker(raw);
        feedBlocks(*tracker, f.audio, std::array{1024});
        ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
        ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
        EXPECT_NEAR(tracker->getAverageTempo(0), 120.0f, 2.0f) << "version " << version;
    }
}

// Both versions find their onsets in one band: a tracker left to choose its
// own bands would find others on drums.
TEST(CpolSENA_If, BothVersionsFindOnsetsInOneBand)
{
    const rhythm::Fixture f = rhythm::makeFixture({.pattern = Pattern::drums, .seed = 42});
    const std::vector<BeatMark> oneBand = onsetTrackerRun::run(44100, f.audio, 0);
    for (const int version : {0, 1})
    {
        CpolSENA_If* raw = nullptr;
        ASSERT_EQ(CpolSENA_If::createInstance(raw, 44100, 1, version, 30.0f), kBeatSuccess);
        TrackerPtr tracker(raw);
        feedBlocks(*tracker, f.audio, std::array{1024});
        ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
        EXPECT_TRUE(onsetTrackerRun::sameOnsets(readOnsets(*tracker), oneBand)) << "version " << version;
    }
}

TEST(CpolSENA_If, WindowsWithoutRoomForAHalfAreRefused)
{
    CpolSENA_If* p = nullptr;
    EXPECT_EQ(CpolSENA_If::createInstance(p, 11025, 1, 1, 1.0e-5f), kBeatInvalidArgument);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CpolSENA_If::createInstance(p, 11025, 1, 1, 300.0f), kBeatSuccess);
    CpolSENA_If::destroyInstance(p);
    EXPECT_EQ(CpolSENA_If::destroyInstance(p), kBeatInvalidArgument);
}

TEST(CpolSENA_If, InvalidArguments)
{
    TrackerPtr tracker = makeTracker(44100, 2);
    std::vector<float> samples(64, 0.0f);
    float* both[] = {samples.data(), samples.data()};
    float* oneMissing[] = {samples.data(), nullptr};
    EXPECT_EQ(tracker->process(nullptr, 64), kBeatInvalidArgument);
    EXPECT_EQ(tracker->process(oneMissing, 64), kBeatInvalidArgument);
    EXPECT_EQ(tracker->process(both, -1), kBeatInvalidArgument);
    EXPECT_EQ(tracker->process(nullptr, 0), kBeatSuccess);
    EXPECT_EQ(tracker->process(both, 1), kBeatSuccess);
    // Positions are int32: these frames would take the stream past them,
    // and nothing is read.
    EXPECT_EQ(tracker->process(both, std::numeric_limits<int>::max()), kBeatInvalidArgument);

    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    EXPECT_EQ(tracker->getAnalysisData(nullptr, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr, nullptr),
              kBeatInvalidArgument);
    EXPECT_EQ(tracker->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, nullptr, nullptr, nullptr),
              kBeatInvalidArgument);
    EXPECT_EQ(tracker->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr, nullptr),
              kBeatNotReady);

    for (const float tempo : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(tracker->setTempo(tempo), kBeatInvalidArgument);
    EXPECT_EQ(tracker->setTempo(120.0f), kBeatSuccess);
    EXPECT_EQ(tracker->getTempo(), 120.0f);

    ResultPtr result = makeResult();
    BeatPosition beat{};
    for (const int row : {-1, 2})
    {
        EXPECT_EQ(tracker->getNumOfBeats(row), 0);
        EXPECT_EQ(tracker->getAverageTempo(row), 0.0f);
        EXPECT_EQ(tracker->getBeatsPerBar(row), 0);
        EXPECT_EQ(tracker->getFirstDownbeatIndex(0, row), 0);
        EXPECT_EQ(tracker->getBeat(&beat, 0, row), kBeatInvalidArgument);
        EXPECT_EQ(tracker->getResult(result.get(), row), kBeatInvalidArgument);
    }
    EXPECT_EQ(tracker->getResult(nullptr, 0), kBeatInvalidArgument);
}

TEST(CpolSENA_If, ImportedAnalysisDataIsChecked)
{
    TrackerPtr tracker = makeTracker();
    BeatTrackHypothesis hypotheses[7] = {};
    for (BeatTrackHypothesis& h : hypotheses)
        h.fPeriod = 11025.0f;
    const BeatMark onsets[] = {{100, 1, 0, 0}, {200, 1, 0, 0}, {150, 1, 0, 0}};
    EXPECT_EQ(tracker->setAnalysisData(onsets, 2, nullptr, 7, 1.0f, 0, 0), kBeatInvalidArgument);
    EXPECT_EQ(tracker->setAnalysisData(nullptr, 2, hypotheses, 7, 1.0f, 0, 0), kBeatInvalidArgument);
    EXPECT_EQ(tracker->setAnalysisData(onsets, -1, hypotheses, 7, 1.0f, 0, 0), kBeatInvalidArgument);
    EXPECT_EQ(tracker->setAnalysisData(onsets, 2, hypotheses, 6, 1.0f, 0, 0), kBeatInvalidArgument);
    EXPECT_EQ(tracker->setAnalysisData(onsets, 3, hypotheses, 7, 1.0f, 0, 0), kBeatInvalidArgument);
    for (const float period :
         {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        hypotheses[4].fPeriod = period;
        EXPECT_EQ(tracker->setAnalysisData(onsets, 2, hypotheses, 7, 1.0f, 0, 0), kBeatInvalidArgument);
    }
    // Nothing was imported.
    BeatMark* out = nullptr;
    BeatTrackHypothesis* outHypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    EXPECT_EQ(tracker->getAnalysisData(&out, &count, &outHypotheses, &numOfHypotheses, &exponent, nullptr, nullptr),
              kBeatNotReady);
}

// Three clicks make three onsets: the finish answers 0 but does not finish,
// and nothing can be tracked.
TEST(CpolSENA_If, ThreeOnsetsLeaveTheTrackerUnfinished)
{
    std::vector<float> x(4 * 44100, 0.0f);
    for (const int at : {22050, 66150, 110250})
        x[at] = 1.0f;
    TrackerPtr tracker = makeTracker();
    feedBlocks(*tracker, {x}, std::array{1024});
    EXPECT_EQ(tracker->finishProcessing(true), kBeatSuccess);
    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    EXPECT_EQ(tracker->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr, nullptr),
              kBeatNotReady);
    EXPECT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    EXPECT_EQ(tracker->getNumOfBeats(0), 0);
    BeatPosition beat{};
    EXPECT_EQ(tracker->getBeat(&beat, 0, 0), kBeatInvalidArgument);
    // Still collecting.
    float* channel = x.data();
    EXPECT_EQ(tracker->process(&channel, 1024), kBeatSuccess);
}

// Five onsets are enough to finish but too few to track: the rows stay empty
// and every per-row query answers its neutral value.
TEST(CpolSENA_If, FiveOnsetsFinishButTrackNothing)
{
    std::vector<float> x(4 * 44100, 0.0f);
    for (const int at : {11025, 33075, 55125, 77175, 99225})
        x[at] = 1.0f;
    TrackerPtr tracker = makeTracker();
    feedBlocks(*tracker, {x}, std::array{1024});
    ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    ASSERT_EQ(tracker->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr, nullptr),
              kBeatSuccess);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    ResultPtr result = makeResult();
    for (const int row : {0, 1})
    {
        EXPECT_EQ(tracker->getNumOfBeats(row), 0);
        EXPECT_EQ(tracker->getBeatsPerBar(row), 0);
        EXPECT_EQ(tracker->getFirstDownbeatIndex(0, row), 0);
        EXPECT_EQ(tracker->getFirstDownbeatIndex(4, row), 0);
        EXPECT_EQ(tracker->getAverageTempo(row), 0.0f);
        EXPECT_EQ(tracker->getResult(result.get(), row), kBeatSuccess);
        EXPECT_EQ(result->getNumOfBeats(), 0);
    }
}

TEST(CpolSENA_If, ResultBeforeTrackingIsEmpty)
{
    TrackerPtr tracker = makeTracker();
    ResultPtr result = makeResult();
    EXPECT_EQ(tracker->getResult(result.get(), 0), kBeatSuccess);
    EXPECT_EQ(result->getNumOfBeats(), 0);
    EXPECT_EQ(result->getTempo(), 0.0f);
    EXPECT_EQ(result->getBeatsPerBar(), 0);
}

TEST(CpolSENA_If, ResultMatchesTheRowAndAReusedResultHoldsOnlyTheNewBeats)
{
    ResultPtr result = makeResult();
    TrackerPtr tracker = runAsApplication(clicks120().audio, 44100);
    ASSERT_TRUE(tracker);
    const std::vector<BeatPosition> row = readRow(*tracker, 0);
    ASSERT_GT(row.size(), 10u);
    ASSERT_EQ(tracker->getResult(result.get(), 0), kBeatSuccess);
    ASSERT_EQ(result->getNumOfBeats(), static_cast<int>(row.size()));
    for (std::size_t k = 0; k < row.size(); ++k)
    {
        EXPECT_EQ(result->getBeatValue(static_cast<int>(k), 0), static_cast<float>(row[k].iPosition / 44100.0));
        EXPECT_EQ(result->getBeatValue(static_cast<int>(k), 1), row[k].fTempo);
        EXPECT_EQ(result->getBeatValue(static_cast<int>(k), 2), row[k].fWeight);
    }
    EXPECT_EQ(result->getTempo(), tracker->getAverageTempo(0));
    EXPECT_EQ(result->getBeatsPerBar(), tracker->getBeatsPerBar(0));
    EXPECT_EQ(result->getFirstDownbeatIndex(), tracker->getFirstDownbeatIndex(0, 0));
    BeatPosition beat{};
    EXPECT_EQ(tracker->getBeat(&beat, static_cast<int>(row.size()), 0), kBeatInvalidArgument);
    EXPECT_EQ(tracker->getBeat(nullptr, 0, 0), kBeatInvalidArgument);

    // Silence has no beats: the same result object comes back empty.
    TrackerPtr silent = runAsApplication({std::vector<float>(3 * 44100, 0.0f)}, 44100);
    ASSERT_EQ(silent->getResult(result.get(), 0), kBeatSuccess);
    EXPECT_EQ(result->getNumOfBeats(), 0);
    EXPECT_EQ(result->getTempo(), 0.0f);
}

TEST(CpolSENA_If, FinishedTrackerRefusesMoreInputAndASecondFinish)
{
    TrackerPtr tracker = runAsApplication(clicks120().audio, 44100);
    const std::vector<BeatPosition> before = readRow(*tracker, 0);
    const float tempo = tracker->getTempo();
    std::vector<float> more(1024, 0.5f);
    float* channel = more.data();
    EXPECT_EQ(tracker->process(&channel, 1024), kBeatNotReady);
    EXPECT_EQ(tracker->finishProcessing(true), kBeatNotReady);
    EXPECT_EQ(tracker->getTempo(), tempo);
    ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    const std::vector<BeatPosition> after = readRow(*tracker, 0);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k].iPosition, before[k].iPosition);

    // A reset opens the input again. The finish gave back the buffered
    // audio; the same input buffered anew gives the same beats.
    EXPECT_EQ(tracker->reset(), kBeatSuccess);
    EXPECT_EQ(tracker->getNumOfBeats(0), 0);
    feedBlocks(*tracker, clicks120().audio, std::array{1024});
    ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
    ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    EXPECT_EQ(tracker->getTempo(), tempo);
    const std::vector<BeatPosition> again = readRow(*tracker, 0);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), before.begin(), before.end(),
                           [](const BeatPosition& a, const BeatPosition& b) { return a.iPosition == b.iPosition; }));
}

// A reset forgets the onsets of the earlier input everywhere: windows of the
// new input analysed before it has onsets of its own find no bar, as in a
// fresh tracker, instead of analysing the earlier input's onsets again.
TEST(CpolSENA_If, ResetLeavesNoOnsetsForTheBarAnalysis)
{
    constexpr int kRate = 11025;
    constexpr float kWindow = 4.0f;
    static constexpr std::array kBlock{1024};
    const rhythm::Fixture drums =
        rhythm::makeFixture({.sampleRate = kRate, .seconds = 12, .pattern = Pattern::drumsPadsBass, .seed = 43});
    // A constant offset: every frame of the onset tracker loses it with the
    // mean, so it makes no onset, but it passes the bar analysis's low-pass
    // and gives every position a bass level.
    const rhythm::Audio offset{std::vector<float>(12 * kRate, 0.25f)};
    auto makeTracker = [&] {
        CpolSENA_If* raw = nullptr;
        EXPECT_EQ(CpolSENA_If::createInstance(raw, kRate, 1, 1, kWindow), kBeatSuccess);
        return TrackerPtr(raw);
    };

    TrackerPtr fresh = makeTracker();
    feedBlocks(*fresh, offset, kBlock);
    ASSERT_FALSE(fresh->isTempoEstimateReady());

    TrackerPtr reused = makeTracker();
    feedBlocks(*reused, drums.audio, kBlock);
    ASSERT_TRUE(reused->isTempoEstimateReady()); // the drums gave a bar
    ASSERT_EQ(reused->reset(), kBeatSuccess);
    EXPECT_FALSE(reused->isTempoEstimateReady());
    // Two windows of it are analysed on the way.
    feedBlocks(*reused, offset, kBlock);
    EXPECT_FALSE(reused->isTempoEstimateReady());
    EXPECT_EQ(reused->getTempo(), 0.0f);
    EXPECT_EQ(reused->finishProcessing(true), kBeatSuccess);
    EXPECT_FALSE(reused->isTempoEstimateReady());
    EXPECT_EQ(reused->getTempo(), 0.0f);
}

// Imported onsets must be what a tracker could have found: positions that
// ascend from 0 within the int32 range (an onset at INT_MIN or at a negative
// position overflowed the gaps the beat tracker takes, or gave beats before
// the stream), finite strengths and a finite exponent; for version 1 also a
// downbeat and a bar length that are not negative. Both versions answer the
// invalid-argument code and keep nothing.
TEST(CpolSENA_If, HostileAnalysisDataIsRefused)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<int> positions;
        float strength; // of the third onset; the others have 1
        float exponent;
        int downbeat;
        int barLength;
        int version0; // the expected status of each version
        int version1;
        float period = 11025.0f; // of the main hypothesis, in samples
    };
    const std::vector<int> steady = {0, 11025, 22050, 33075, 44100, 55125, 66150, 77175};
    const std::vector<int> fromIntMin = {kMin, 0, 11025, 22050, 33075, 44100, 55125, 66150};
    const std::vector<int> fromNegative = {-1000, 10025, 21050, 32075, 43100, 54125, 65150, 76175};
    const std::vector<int> beyondIntMax = {-2, 100, 1000000000, 2000000000, kMax, kMax, kMax, kMax};
    const std::vector<int> wholeRange = {0, 300000000, 600000000, 900000000, 1200000000, 1500000000, 1800000000, kMax};
    const std::vector<Case> cases = {
        {"an onset at INT_MIN", fromIntMin, 1, 1, 0, 0, kBeatInvalidArgument, kBeatInvalidArgument},
        {"an onset at -1000", fromNegative, 1, 1, 0, 0, kBeatInvalidArgument, kBeatInvalidArgument},
        {"a span beyond INT_MAX", beyondIntMax, 1, 1, 0, 0, kBeatInvalidArgument, kBeatInvalidArgument},
        {"a NaN strength", steady, nan, 1, 0, 0, kBeatInvalidArgument, kBeatInvalidArgument},
        {"an infinite strength", steady, inf, 1, 0, 0, kBeatInvalidArgument, kBeatInvalidArgument},
        {"a NaN exponent", steady, 1, nan, 0, 0, kBeatInvalidArgument, kBeatInvalidArgument},
        {"an infinite exponent", steady, 1, inf, 0, 0, kBeatInvalidArgument, kBeatInvalidArgument},
        {"a negative downbeat", steady, 1, 1, -1, 0, kBeatSuccess, kBeatInvalidArgument},
        {"a negative bar length", steady, 1, 1, 0, kMin, kBeatSuccess, kBeatInvalidArgument},
        {"the whole int32 range", wholeRange, 1, 1, 0, 0, kBeatSuccess, kBeatSuccess, 3e8f},
        {"a steady pulse", steady, 1, 1, 0, 0, kBeatSuccess, kBeatSuccess},
    };
    const float factors[7] = {4.0f, 2.0f, 1.0f, 0.5f, 6.0f, 3.0f, 1.5f};
    for (const Case& c : cases)
        for (const int version : {0, 1})
        {
            BeatTrackHypothesis hypotheses[7] = {};
            for (int i = 0; i < 7; ++i)
            {
                hypotheses[i].fPeriodFactor = factors[i];
                hypotheses[i].fInvFactor = 1.0f / factors[i];
                hypotheses[i].fPeriod = c.period * factors[i];
                hypotheses[i].fTempo = 120.0f;
            }
            SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(version));
            std::vector<BeatMark> onsets;
            for (const int position : c.positions)
                onsets.push_back({position, onsets.size() == 2 ? c.strength : 1.0f, 0.0f, 0});
            CpolSENA_If* raw = nullptr;
            ASSERT_EQ(CpolSENA_If::createInstance(raw, 44100, 1, version, 30.0f), kBeatSuccess);
            const TrackerPtr tracker(raw);
            const int expected = version == 0 ? c.version0 : c.version1;
            ASSERT_EQ(tracker->setAnalysisData(onsets.data(), static_cast<int>(onsets.size()), hypotheses, 7,
                                               c.exponent, c.downbeat, c.barLength),
                      expected);

            BeatMark* out = nullptr;
            BeatTrackHypothesis* outHypotheses = nullptr;
            int count = 0;
            int numOfHypotheses = 0;
            float exponent = 0.0f;
            const int exported =
                tracker->getAnalysisData(&out, &count, &outHypotheses, &numOfHypotheses, &exponent, nullptr, nullptr);
            if (expected != kBeatSuccess)
            {
                EXPECT_EQ(exported, kBeatNotReady); // nothing was kept
                continue;
            }
            // Accepted data tracks without leaving the stream.
            ASSERT_EQ(exported, kBeatSuccess);
            ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
            const std::vector<BeatPosition> row = readRow(*tracker, 0);
            EXPECT_FALSE(row.empty());
            for (const BeatPosition& beat : row)
                ASSERT_GE(beat.iPosition, 0);
        }
}

// What one tracker learnt, imported into another with the same tempo, tracks
// the same beats.
TEST(CpolSENA_If, AnalysisDataRoundTrip)
{
    TrackerPtr source = runAsApplication(clicks120().audio, 44100);
    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    int downbeat = 0;
    int barLength = 0;
    ASSERT_EQ(source->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, &downbeat, &barLength),
              kBeatSuccess);
    ASSERT_EQ(numOfHypotheses, 7);
    ASSERT_GT(count, 6);

    TrackerPtr copy = makeTracker();
    ASSERT_EQ(copy->setTempo(source->getTempo()), kBeatSuccess);
    ASSERT_EQ(copy->setAnalysisData(onsets, count, hypotheses, numOfHypotheses, exponent, downbeat, barLength),
              kBeatSuccess);
    ASSERT_EQ(copy->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    ASSERT_EQ(source->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    const std::vector<BeatPosition> expected = readRow(*source, 0);
    const std::vector<BeatPosition> actual = readRow(*copy, 0);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k)
        EXPECT_EQ(actual[k].iPosition, expected[k].iPosition);
}

// A downbeat inside the file anchors the tracking: the backward beats stay
// before it and the forward pass restarts on the onset nearest to it.
TEST(CpolSENA_If, DetectedDownbeatAnchorsTheBeats)
{
    TrackerPtr source = runAsApplication(clicks120().audio, 44100);
    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    int barLength = 0;
    ASSERT_EQ(source->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr, &barLength),
              kBeatSuccess);
    ASSERT_GT(count, 12);
    const int downbeat = onsets[count / 2].position + 30;

    TrackerPtr anchored = makeTracker();
    ASSERT_EQ(anchored->setTempo(source->getTempo()), kBeatSuccess);
    ASSERT_EQ(anchored->setAnalysisData(onsets, count, hypotheses, numOfHypotheses, exponent, downbeat, barLength),
              kBeatSuccess);
    ASSERT_EQ(anchored->trackBeats(0.0f, 0, false, false), kBeatSuccess);
    const std::vector<BeatPosition> row = readRow(*anchored, 0);
    ASSERT_FALSE(row.empty());
    EXPECT_LT(row.front().iPosition, onsets[2].position);
    EXPECT_TRUE(std::any_of(row.begin(), row.end(),
                            [&](const BeatPosition& b) { return b.iPosition == onsets[count / 2].position; }));
    EXPECT_GE(row.back().iPosition, onsets[count - 2].position);
}
// A start at or after the last onset leaves no onset to track from: no beat,
// in either row, rather than one placed before the stream. A later start of
// 0 tracks as if the failed one had not been asked for.
TEST(CpolSENA_If, AStartAtOrAfterTheLastOnsetTracksNoBeat)
{
    for (const int version : {0, 1})
    {
        CpolSENA_If* raw = nullptr;
        ASSERT_EQ(CpolSENA_If::createInstance(raw, 44100, 1, version, 30.0f), kBeatSuccess);
        TrackerPtr tracker(raw);
        feedBlocks(*tracker, clicks120().audio, std::array{1024});
        ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
        ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
        const std::vector<BeatPosition> expected = readRow(*tracker, 0);
        ASSERT_GT(expected.size(), 10u);

        const int last = readOnsets(*tracker).back().position;
        for (const int start : {last, last + 1, last + 44100})
            for (const float gain : {0.0f, 1.1f})
                for (const bool anchor : {false, true})
                {
                    SCOPED_TRACE(::testing::Message() << "version " << version << ", start " << start << ", gain "
                                                      << gain << ", anchor " << anchor);
                    EXPECT_EQ(tracker->trackBeats(gain, start, anchor, false), kBeatSuccess);
                    EXPECT_EQ(tracker->getNumOfBeats(0), 0);
                    EXPECT_EQ(tracker->getNumOfBeats(1), 0);
                }
        // Just before the last onset every beat still lies in the stream.
        ASSERT_EQ(tracker->trackBeats(0.0f, last - 1, true, false), kBeatSuccess);
        for (const BeatPosition& beat : readRow(*tracker, 0))
            EXPECT_GE(beat.iPosition, 0) << "version " << version;

        ASSERT_EQ(tracker->trackBeats(0.0f, 0, false, false), kBeatSuccess);
        const std::vector<BeatPosition> again = readRow(*tracker, 0);
        ASSERT_EQ(again.size(), expected.size()) << "version " << version;
        for (std::size_t k = 0; k < again.size(); ++k)
            EXPECT_EQ(again[k].iPosition, expected[k].iPosition) << "version " << version << ", beat " << k;
    }
}

// Every aligned allocation of the factory, failed in turn: out of memory, a
// null pointer, and nothing built is left alive.
TEST(CpolSENA_If, FailedAllocationsInTheFactoryLeaveNothing)
{
    int allocations = 0;
    {
        CountingMemoryHooks memory;
        TrackerPtr tracker = makeTracker(44100, 2);
        tracker.reset();
        allocations = memory.allocations();
        EXPECT_EQ(memory.live(), 0);
    }
    ASSERT_GT(allocations, 0);
    for (int failAt = 1; failAt <= allocations; ++failAt)
    {
        SCOPED_TRACE(failAt);
        CountingMemoryHooks memory(failAt);
        CpolSENA_If* p = reinterpret_cast<CpolSENA_If*>(&p);
        EXPECT_EQ(CpolSENA_If::createInstance(p, 44100, 2, 1, 30.0f), kBeatOutOfMemory);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(memory.live(), 0);
    }
}

// The application's run with each of its aligned allocations failed in turn:
// no exception leaves the tracker, every operation answers 0 or out of
// memory, and destroying it leaves nothing alive. The result object, which
// raises std::bad_alloc by design, is made before.
TEST(CpolSENA_If, FailedAllocationsDuringARunAnswerOutOfMemory)
{
    const rhythm::Fixture clicks = rhythm::makeFixture({.seconds = 4, .pattern = Pattern::clicks, .seed = 42});
    ResultPtr result = makeResult();
    const auto run = [&](CountingMemoryHooks& memory) {
        TrackerPtr tracker = makeTracker();
        const int created = memory.allocations();
        std::vector<int> statuses;
        float* channel = const_cast<float*>(clicks.audio[0].data());
        const auto length = static_cast<int>(clicks.audio[0].size());
        statuses.push_back(tracker->process(&channel, 4096));
        channel += 4096;
        statuses.push_back(tracker->process(&channel, length - 4096));
        statuses.push_back(tracker->finishProcessing(true));
        statuses.push_back(tracker->trackBeats(0.0f, 0, false, false));
        tracker->getAverageTempo(0);
        statuses.push_back(tracker->getResult(result.get(), 0));
        for (const int status : statuses)
            EXPECT_TRUE(status == kBeatSuccess || status == kBeatOutOfMemory) << status;
        result->reset();
        tracker.reset();
        EXPECT_EQ(memory.live(), 0);
        return std::pair{created, memory.allocations()};
    };
    std::pair<int, int> counts;
    {
        CountingMemoryHooks memory;
        counts = run(memory);
    }
    const auto [created, total] = counts;
    ASSERT_GT(total, created);
    for (int failAt = created + 1; failAt <= total; ++failAt)
    {
        SCOPED_TRACE(failAt);
        CountingMemoryHooks memory(failAt);
        EXPECT_NO_THROW(run(memory));
    }
}
} // namespace
} // namespace cpolSENA_IfTest
