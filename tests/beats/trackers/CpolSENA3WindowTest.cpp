#include "beats/base/StatusCodes.h"
#include "beats/trackers/CpolSENA3.h"
#include "support/rhythm/Render.h"
#include "tests/beats/trackers/FakeDownbeat.h"
#include "tests/beats/trackers/TrackerRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace cpolSENA3WindowTest
{
namespace
{
TrackerPtr makeTracker(int rate, float window, DownbeatLog& log)
{
    CpolSENA_If* raw = nullptr;
    EXPECT_EQ(CpolSENA3::createInstance(raw, rate, 1, window, new FakeDownbeat(log)), kBeatSuccess);
    return TrackerPtr(raw);
}

// Each sample's value is its stream position: exact in float below 2^24, so
// any window's audio shows where it was taken from.
std::vector<std::vector<float>> countingSignal(int frames, int from = 0)
{
    std::vector<float> x(static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n)
        x[n] = static_cast<float>(from + n);
    return {x};
}

void expectWindowAudioAtItsPositions(const DownbeatLog& log)
{
    for (const DownbeatLog::Window& w : log.windows)
    {
        ASSERT_EQ(w.audio.size(), static_cast<std::size_t>(w.length)) << "window at " << w.start;
        EXPECT_LE(w.largestPiece, 1024);
        for (int n = 0; n < w.length; ++n)
        {
            if (w.audio[n] != static_cast<float>(w.start + n))
            {
                ADD_FAILURE() << "window at " << w.start << ", frame " << n << " holds " << w.audio[n];
                break;
            }
        }
    }
}

constexpr std::array kBlock{1024};

TEST(CpolSENA3Window, FirstWindowOfThirtySecondsAt44100)
{
    DownbeatLog log;
    TrackerPtr tracker = makeTracker(44100, 30.0f, log);
    const auto audio = countingSignal(60 * 44100);
    std::vector<float*> channel{const_cast<float*>(audio[0].data())};
    int done = 0;
    int fedAtFirstWindow = -1;
    while (done < static_cast<int>(audio[0].size()))
    {
        channel[0] = const_cast<float*>(audio[0].data()) + done;
        const int block = std::min(1024, static_cast<int>(audio[0].size()) - done);
        ASSERT_EQ(tracker->process(channel.data(), block), kBeatSuccess);
        done += block;
        if (fedAtFirstWindow < 0 && !log.windows.empty())
            fedAtFirstWindow = done;
    }
    // Analysed in the block that takes the buffer past 1.5 windows.
    EXPECT_GT(fedAtFirstWindow, 1984500);
    EXPECT_LE(fedAtFirstWindow - 1024, 1984500);
    ASSERT_EQ(log.windows.size(), 1u);
    EXPECT_EQ(log.windows[0].start, 0);
    EXPECT_EQ(log.windows[0].length, 1323000);

    // 60 s leave more than a window after the hop: the finish analyses one
    // more, from the moved buffer start.
    EXPECT_EQ(tracker->finishProcessing(true), kBeatSuccess);
    ASSERT_EQ(log.windows.size(), 2u);
    EXPECT_EQ(log.windows[1].start, 1309770);
    EXPECT_EQ(log.windows[1].length, 1323000);
    expectWindowAudioAtItsPositions(log);
}

TEST(CpolSENA3Window, InputsOfAtMostOneAndAHalfWindowsAreAnalysedOnceAtTheFinish)
{
    for (const int seconds : {40, 20})
    {
        SCOPED_TRACE(seconds);
        DownbeatLog log;
        TrackerPtr tracker = makeTracker(44100, 30.0f, log);
        feedBlocks(*tracker, countingSignal(seconds * 44100), kBlock);
        EXPECT_TRUE(log.windows.empty());
        tracker->finishProcessing(true);
        ASSERT_EQ(log.windows.size(), 1u);
        EXPECT_EQ(log.windows[0].start, 0);
        EXPECT_EQ(log.windows[0].length, std::min(seconds, 30) * 44100);
        expectWindowAudioAtItsPositions(log);
    }
}

// At 11025 Hz the hop of 1.98 s is 21829.5 frames in single precision: a
// buffer that dropped the half at every hop would drift from the stream.
// Blocks above half a window (30000 frames at 11025 Hz) go in as pieces.
TEST(CpolSENA3Window, EveryWindowHoldsTheInputAtItsStreamPositions)
{
    const int splits[] = {1024, 5000, 333, 11025, 1, 30000};
    for (const int rate : {11025, 44100})
    {
        SCOPED_TRACE(rate);
        DownbeatLog log;
        TrackerPtr tracker = makeTracker(rate, 2.0f, log);
        feedBlocks(*tracker, countingSignal(14 * rate), splits);
        tracker->finishProcessing(true);
        ASSERT_GE(log.windows.size(), 6u);
        const int hop = static_cast<int>(static_cast<float>(rate) * (2.0f - 2.0f * 0.01f));
        for (std::size_t k = 0; k < log.windows.size(); ++k)
        {
            EXPECT_EQ(log.windows[k].start, static_cast<int>(k) * hop);
            EXPECT_EQ(log.windows[k].length, 2 * rate);
        }
        expectWindowAudioAtItsPositions(log);
    }
}

// A finish without enough onsets keeps collecting: the audio that follows
// must still land at its stream positions.
TEST(CpolSENA3Window, EarlyFinishKeepsTheBufferAligned)
{
    DownbeatLog log;
    TrackerPtr tracker = makeTracker(11025, 2.0f, log);
    const auto first = countingSignal(11025 * 5 / 2);
    feedBlocks(*tracker, first, kBlock);
    ASSERT_EQ(tracker->finishProcessing(true), kBeatSuccess);
    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int count = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    EXPECT_EQ(tracker->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr, nullptr),
              kBeatNotReady);
    ASSERT_EQ(log.windows.size(), 1u);

    feedBlocks(*tracker, countingSignal(11025 * 6, static_cast<int>(first[0].size())), kBlock);
    tracker->finishProcessing(true);
    EXPECT_GE(log.windows.size(), 4u);
    expectWindowAudioAtItsPositions(log);
}

// Windows at 11025 Hz with W = 2 s: two while the 6.5 s arrive, the third at
// the finish. Each answer's bar length gives the tempo apart.
TEST(CpolSENA3Window, PreferQuadrupleBoostsTheBarConfidenceOfMultiplesOfFour)
{
    const DownbeatResult six{22050, 0.62f, 100, 0.7f, 6};   // 180 BPM, product 0.434
    const DownbeatResult eight{33075, 0.5f, 200, 0.6f, 8};  // 160 BPM, 0.3, boosted 0.45
    const DownbeatResult seven{44100, 0.7f, 300, 0.62f, 7}; // 105 BPM, 0.434
    for (const bool prefer : {true, false})
    {
        SCOPED_TRACE(prefer);
        DownbeatLog log;
        log.answers = {six, eight, seven};
        TrackerPtr tracker = makeTracker(11025, 2.0f, log);
        EXPECT_EQ(tracker->setPreferQuadrupleMeter(prefer), prefer ? 1 : 0);
        EXPECT_FALSE(tracker->isTempoEstimateReady());
        feedBlocks(*tracker, countingSignal(11025 * 13 / 2), kBlock);
        tracker->finishProcessing(true);
        ASSERT_EQ(log.windows.size(), 3u);
        EXPECT_TRUE(tracker->isTempoEstimateReady());
        // Boosted, the eight is stored with bar confidence 0.75, so the
        // seven's 0.434 cannot replace it; unboosted, the six stays against
        // an equal product.
        EXPECT_FLOAT_EQ(tracker->getTempo(), prefer ? 160.0f : 180.0f);
        EXPECT_FLOAT_EQ(tracker->getTempoEstimate(), prefer ? 160.0f : 180.0f);
    }
}

TEST(CpolSENA3Window, FailedWindowsChangeNothing)
{
    DownbeatLog log; // no answers: every analysis fails
    TrackerPtr tracker = makeTracker(11025, 2.0f, log);
    feedBlocks(*tracker, countingSignal(11025 * 5), kBlock);
    tracker->finishProcessing(true);
    EXPECT_GE(log.windows.size(), 2u);
    EXPECT_FALSE(tracker->isTempoEstimateReady());
    EXPECT_EQ(tracker->getTempo(), 0.0f);
}

// The finish derives the tempo from the stored bar: R x 60 / bar length x
// marks per bar, folded into [65, 165].
TEST(CpolSENA3Window, FinishTempoFromTheBar)
{
    const rhythm::Fixture clicks = rhythm::makeFixture({.seconds = 4, .pattern = rhythm::Pattern::clicks, .seed = 31});
    struct Case
    {
        int barLength;
        float tempo;
    };
    const Case cases[] = {{88200, 120.0f}, {352800, 120.0f}, {117600, 90.0f}, {105840, 100.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.barLength);
        for (const bool estimate : {true, false})
        {
            DownbeatLog log;
            log.answers = {{c.barLength, 0.5f, 0, 0.5f, 8}};
            TrackerPtr tracker = makeTracker(44100, 30.0f, log);
            feedBlocks(*tracker, clicks.audio, kBlock);
            ASSERT_EQ(tracker->finishProcessing(estimate), kBeatSuccess);
            EXPECT_EQ(tracker->getTempo(), estimate ? c.tempo : 0.0f);
            int barLength = 0;
            BeatMark* onsets = nullptr;
            BeatTrackHypothesis* hypotheses = nullptr;
            int count = 0;
            int numOfHypotheses = 0;
            float exponent = 0.0f;
            ASSERT_EQ(tracker->getAnalysisData(&onsets, &count, &hypotheses, &numOfHypotheses, &exponent, nullptr,
                                               &barLength),
                      kBeatSuccess);
            EXPECT_EQ(barLength, c.barLength);
            EXPECT_EQ(numOfHypotheses, 7);
            EXPECT_GE(count, 4);
        }
    }
}
} // namespace
} // namespace cpolSENA3WindowTest
