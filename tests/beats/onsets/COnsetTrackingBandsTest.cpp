#include "beats/base/StatusCodes.h"
#include "beats/onsets/COnsetTrackingIntern.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/EventMatch.h"
#include "support/rhythm/Render.h"
#include "tests/beats/onsets/OnsetTrackerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace cOnsetTrackingBandsTest
{
using namespace onsetTrackerRun;

namespace
{
// A mode-0 tracker that chooses its own bands, or keeps one when oneBand.
Tracker makeTracker(int sampleRate, int intervalInMs, bool oneBand = false)
{
    COnsetTracking* raw = nullptr;
    EXPECT_EQ(COnsetTracking::createInstance(raw, sampleRate, 1, 0, oneBand ? 1 : 0, nullptr, intervalInMs),
              kBeatSuccess);
    return Tracker(raw);
}

COnsetTrackingIntern& internOf(Tracker& tracker)
{
    return dynamic_cast<COnsetTrackingIntern&>(*tracker);
}

std::vector<int> edgesOf(const COnsetTrackingIntern& tracker)
{
    const int* edges = tracker.getBandEdges();
    return std::vector<int>(edges, edges + tracker.getNumOfBands() + 1);
}

// Feeds the signal in blocks of 8192 frames and answers the band count after
// each block, calling check on the tracker after each.
template <typename Check>
std::vector<int> bandCountsWhileFeeding(COnsetTracking& tracker, const Channels& signal, Check check)
{
    COnsetTrackingIntern& intern = dynamic_cast<COnsetTrackingIntern&>(tracker);
    const int frames = static_cast<int>(signal[0].size());
    const int block = 8192;
    std::vector<int> counts;
    for (int start = 0; start < frames; start += block)
    {
        float* channel = const_cast<float*>(signal[0].data()) + start;
        EXPECT_EQ(tracker.process(&channel, std::min(block, frames - start)), kBeatSuccess);
        check(intern);
        counts.push_back(intern.getNumOfBands());
    }
    return counts;
}

std::vector<int> bandCountsWhileFeeding(COnsetTracking& tracker, const Channels& signal)
{
    return bandCountsWhileFeeding(tracker, signal, [](const COnsetTrackingIntern&) {});
}

double onsetF(const rhythm::Fixture& f, int sampleRate, const std::vector<BeatMark>& onsets)
{
    std::vector<double> reference;
    for (const rhythm::Onset& o : f.truth.onsets)
        reference.push_back(o.seconds);
    std::vector<double> estimate;
    for (const BeatMark& m : onsets)
        estimate.push_back(static_cast<double>(m.position) / sampleRate);
    return rhythm::matchEvents(reference, estimate, rhythm::kOnsetWindow).fMeasure;
}
} // namespace

TEST(COnsetTrackingBands, SilenceKeepsOneBand)
{
    const int rate = 44100;
    Tracker tracker = makeTracker(rate, 100);
    feed(*tracker, Channels(1, std::vector<float>(2 * rate, 0.0f)), 1024);
    EXPECT_EQ(edgesOf(internOf(tracker)), (std::vector<int>{0, 1024}));
}

TEST(COnsetTrackingBands, ANoisyDrumKitAt192kHzSplitsIntoAscendingBands)
{
    // A band update every 250 ms over 8 s. Measured: up to 3 bands early
    // on, one band again once the noise's spread has grown past the limit.
    rhythm::RhythmCase c = *rhythm::findCase("drums-192000");
    c.perturb.snrDb = 20.0;
    const rhythm::Fixture f = rhythm::makeFixture(c);
    Tracker tracker = makeTracker(c.sampleRate, 250);
    const std::vector<int> bands = bandCountsWhileFeeding(*tracker, f.audio, [](const COnsetTrackingIntern& t) {
        const std::vector<int> edges = edgesOf(t);
        EXPECT_EQ(edges.front(), 0);
        EXPECT_EQ(edges.back(), 2048);
        EXPECT_TRUE(std::adjacent_find(edges.begin(), edges.end(), std::greater_equal<>{}) == edges.end());
    });
    EXPECT_LE(*std::ranges::max_element(bands), 10);
    EXPECT_GE(*std::ranges::max_element(bands), 2);
}

TEST(COnsetTrackingBands, TheSpreadGrowsAcrossUpdatesUntilAReset)
{
    // The spreads are never cleared at a band update: the noisy kit splits
    // early on and falls back to one band once they have grown past the
    // limit. A reset clears them, and the same audio splits again.
    rhythm::RhythmCase c = *rhythm::findCase("drums-192000");
    c.perturb.snrDb = 20.0;
    const rhythm::Fixture f = rhythm::makeFixture(c);
    Tracker tracker = makeTracker(c.sampleRate, 250);
    const std::vector<int> first = bandCountsWhileFeeding(*tracker, f.audio);
    ASSERT_GE(*std::ranges::max_element(first), 2);
    EXPECT_EQ(first.back(), 1);
    ASSERT_EQ(tracker->reset(), kBeatSuccess);
    // Without the reset the grown spreads would block every split.
    const std::vector<int> again = bandCountsWhileFeeding(*tracker, f.audio);
    EXPECT_GE(*std::ranges::max_element(again), 2);
    EXPECT_EQ(again.back(), 1);
}

TEST(COnsetTrackingBands, StatisticsDoNotDecayWhileBandsAreChosen)
{
    // Clicks every 500 ms over 20 s and a band update every 500 ms. With
    // fixed bands each update cuts the statistics back to one rise; measured
    // 2 accepted rises at the end against 39 with automatic bands.
    const rhythm::RhythmCase* c = rhythm::findCase("clicks-120");
    ASSERT_NE(c, nullptr);
    const rhythm::Fixture f = rhythm::makeFixture(*c);
    Tracker automatic = makeTracker(c->sampleRate, 500);
    Tracker fixed = makeTracker(c->sampleRate, 500, true);
    feed(*automatic, f.audio, 1024);
    feed(*fixed, f.audio, 1024);
    EXPECT_LE(internOf(fixed).getAcceptedCount(0), 3);
    EXPECT_GE(internOf(automatic).getAcceptedCount(0), 35);
}

TEST(COnsetTrackingBands, AResetKeepsTheBands)
{
    const rhythm::RhythmCase* c = rhythm::findCase("clicks-120");
    ASSERT_NE(c, nullptr);
    const rhythm::Fixture f = rhythm::makeFixture(*c);
    Tracker tracker = makeTracker(c->sampleRate, 500);
    feed(*tracker, f.audio, 1024);
    const std::vector<int> edges = edgesOf(internOf(tracker));
    ASSERT_GT(edges.size(), 2u);
    ASSERT_EQ(tracker->reset(), kBeatSuccess);
    EXPECT_EQ(edgesOf(internOf(tracker)), edges);
}

TEST(COnsetTrackingBands, DrumOnsetsWithAutomaticBands)
{
    // Measured F on the 20 s drum kit with a band update every second: 0.9875
    // with automatic bands (up to 2 bands), 0.9875 with one band.
    const rhythm::RhythmCase* c = rhythm::findCase("drums-4-4-120");
    ASSERT_NE(c, nullptr);
    const rhythm::Fixture f = rhythm::makeFixture(*c);
    Tracker automatic = makeTracker(c->sampleRate, 1000);
    const std::vector<int> bands = bandCountsWhileFeeding(*automatic, f.audio);
    ASSERT_EQ(automatic->flush(), kBeatSuccess);
    const double automaticF = onsetF(f, c->sampleRate, onsetsOf(*automatic));
    const double oneBandF = onsetF(f, c->sampleRate, run(c->sampleRate, f.audio, 0));
    RecordProperty("automaticBandsF", testing::PrintToString(automaticF));
    RecordProperty("oneBandF", testing::PrintToString(oneBandF));
    EXPECT_GE(*std::ranges::max_element(bands), 2);
    EXPECT_GE(automaticF, 0.97);
    EXPECT_GE(oneBandF, 0.97);
}

} // namespace cOnsetTrackingBandsTest
