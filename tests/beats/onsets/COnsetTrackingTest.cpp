/*
 * Runs the onset tracker on synthetic audio and checks the positions and strengths of the onsets
 * it lists. Seeded generators build clicks, noise bursts and decaying tones, so a reference run
 * and a varied run can work on identical samples. Many tests are such comparisons: block size,
 * gain, channel count or leading zeros change, and the onsets must not, apart from a known shift.
 * Tests that drive a tracker directly feed it, flush it and then read its list. The list outlives
 * a reset, so it has to be cleared separately.
 */
#include "beats/base/StatusCodes.h"
#include "beats/onsets/COnsetTracking.h"
#include "beats/onsets/OnsetParameters.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"
#include "tests/beats/marks/FailingMarkMemory.h"
#include "tests/beats/onsets/OnsetTrackerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace cOnsetTrackingTest
{
using namespace onsetTrackerRun;

namespace
{
// One-sample clicks of amplitude 0.5 at irregular spacings of 100 to 250 ms,
// the first after 300 ms.
std::vector<int> clickPositions(int sampleRate, int count, unsigned seed)
{
    // The seed fixes the sequence, so equal arguments give equal positions within a build. At
    // 44100 Hz the first click is at 13230 and the gaps run from 4410 to 11025 samples, both ends
    // included.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> gap(sampleRate / 10, sampleRate / 4);
    std::vector<int> positions;
    int p = sampleRate * 3 / 10;
    for (int k = 0; k < count; ++k)
    {
        positions.push_back(p);
        p += gap(rng);
    }
    return positions;
}

// Every position must be below length, as the writes are unchecked. Callers take length from the
// last position plus half a second, which also leaves silence behind the last click.
Channels clicks(const std::vector<int>& positions, int length, float amplitude = 0.5f)
{
    Channels signal(1, std::vector<float>(length, 0.0f));
    for (int p : positions)
        signal[0][p] = amplitude;
    return signal;
}

std::vector<int> positionsOf(const std::vector<BeatMark>& onsets)
{
    std::vector<int> out;
    for (const BeatMark& m : onsets)
        out.push_back(m.position);
    return out;
}
} // namespace

// The comparison is exact, with no tolerance for the hop. Both modes can be held to it because the
// smallest gap, 100 ms, is twice the 50 ms within which mode 1 merges onsets.
TEST(COnsetTracking, EachClickGivesOneOnsetAtItsOwnSample)
{
    for (int rate : {22050, 44100, 48000, 96000})
    {
        for (int mode : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, mode " << mode);
            const std::vector<int> positions = clickPositions(rate, 12, 7);
            const auto onsets = run(rate, clicks(positions, positions.back() + rate / 2), mode);
            EXPECT_EQ(positionsOf(onsets), positions);
        }
    }
}

namespace
{
// 5 ms bursts of white noise with amplitude 0.5 at irregular spacings of 100
// to 300 ms, the first after 200 ms.
std::vector<int> burstStarts(int sampleRate, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> gap(sampleRate / 10, sampleRate * 3 / 10);
    std::vector<int> starts;
    int p = sampleRate / 5;
    for (int k = 0; k < count; ++k)
    {
        starts.push_back(p);
        p += gap(rng);
    }
    return starts;
}

Channels bursts(int sampleRate, const std::vector<int>& starts, int length, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    Channels signal(1, std::vector<float>(length, 0.0f));
    for (int start : starts)
    {
        // A burst is 220 samples at 44100 Hz, far less than the smallest gap of 4410, so bursts do
        // not overlap and plain assignment is enough. The half second callers add after the last
        // start keeps the writes in bounds.
        for (int i = 0; i < sampleRate / 200; ++i)
            signal[0][start + i] = noise(rng);
    }
    return signal;
}
} // namespace

TEST(COnsetTracking, EachBurstGivesOneOnsetWithinAHop)
{
    for (int rate : {22050, 44100, 48000, 96000})
    {
        SCOPED_TRACE(rate);
        OnsetParameters p{};
        ASSERT_TRUE(makeOnsetParameters(p, rate, 0));
        const std::vector<int> starts = burstStarts(rate, 10, 3);
        const auto onsets = run(rate, bursts(rate, starts, starts.back() + rate / 2, 4), 0);
        // The sizes must agree before the loop, which indexes both lists with the same k.
        ASSERT_EQ(onsets.size(), starts.size());
        for (std::size_t k = 0; k < starts.size(); ++k)
            EXPECT_NEAR(onsets[k].position, starts[k], p.hopSize) << k;
    }
}

TEST(COnsetTracking, EqualClicksAHopMultipleApartGetTheSameGroupedStrength)
{
    const int rate = 44100;
    const int hop = 256;
    std::vector<int> positions;
    // The spacing is 70 hops, 17920 samples or about 406 ms, and each click sits 100 samples past
    // a hop boundary: 10340, 28260 and so on. Every click therefore falls at the same place in its
    // frames and gets the same raw strength.
    for (int k = 0; k < 10; ++k)
        positions.push_back(100 + (40 + 70 * k) * hop);
    const auto onsets = run(rate, clicks(positions, positions.back() + rate / 2), 0);
    ASSERT_EQ(positionsOf(onsets), positions);
    for (const BeatMark& m : onsets)
        EXPECT_NEAR(m.value, 1.0f - std::exp(-3.0f), 1e-6) << m.position;
}

// A mode other than 0 and 1 keeps the raw strengths, and grouping isolated
// onsets only rescales them: each becomes 1 - e^(-3 v / G), G the largest.
TEST(COnsetTracking, AnotherModeNeitherMergesNorGroups)
{
    const int rate = 44100;
    std::vector<int> positions;
    Channels signal(1, std::vector<float>(4 * rate, 0.0f));
    for (int k = 0; k < 12; ++k)
    {
        positions.push_back(rate / 4 + k * rate / 4);
        // Amplitudes cycle through 0.1, 0.17, 0.24, 0.31 and 0.38, so the raw strengths differ and
        // the rescaling has something to show. The 250 ms spacing keeps the onsets isolated.
        signal[0][positions.back()] = 0.1f + 0.07f * static_cast<float>(k % 5);
    }
    const auto raw = run(rate, signal, 2);
    const auto grouped = run(rate, signal, 0);
    ASSERT_EQ(positionsOf(raw), positions);
    ASSERT_EQ(positionsOf(grouped), positions);

    float largest = 0.0f;
    for (const BeatMark& m : raw)
        largest = std::max(largest, m.value);
    // Grouped strengths stay below 1, so a larger value proves that mode 2 left them raw. In the
    // check below, an onset half as strong as the largest should become 1 - e^-1.5, about 0.777.
    EXPECT_GT(largest, 1.0f); // not a grouped strength
    for (std::size_t k = 0; k < raw.size(); ++k)
        EXPECT_NEAR(grouped[k].value, 1.0f - std::exp(-3.0f * raw[k].value / largest), 1e-6) << k;
}

TEST(COnsetTracking, SilenceGivesNoOnsets)
{
    for (int rate : {11025, 44100, 96000})
    {
        EXPECT_TRUE(run(rate, Channels(2, std::vector<float>(rate * 2, 0.0f)), 0).empty()) << rate;
        EXPECT_TRUE(run(rate, Channels(1, std::vector<float>(rate * 2, 0.0f)), 1).empty()) << rate;
    }
}

TEST(COnsetTracking, AFlushWithoutAudioAnalysesAtLeastHFramesOfZeros)
{
    const int rate = 44100;
    OnsetParameters p{};
    ASSERT_TRUE(makeOnsetParameters(p, rate, 0));
    Tracker tracker = make(rate, 1, 1);
    EXPECT_EQ(tracker->flush(), kBeatSuccess);
    EXPECT_EQ(tracker->getNumOfOnsets(), 0);

    // The zeros stay part of the stream: a click fed afterwards lies behind
    // whole blocks of F + H zeros that hold at least h frames.
    const int click = rate / 2;
    feed(*tracker, clicks({click}, rate), 1024);
    ASSERT_EQ(tracker->flush(), kBeatSuccess);
    const auto onsets = onsetsOf(*tracker);
    ASSERT_EQ(onsets.size(), 1u);
    // Positions count from the start of the stream, including the zeros of the first flush, while
    // click counts from the start of the second signal. The difference is thus the number of zeros
    // the flush added.
    const int zeros = onsets[0].position - click;
    EXPECT_EQ(zeros % (p.fftSize + p.hopSize), 0) << zeros;
    EXPECT_GE(zeros, p.ringCentre * p.hopSize) << zeros;
}

TEST(COnsetTracking, InputShorterThanAFrameWaitsForMore)
{
    // A click in the middle of fewer than F samples, then zeros.
    const Channels start = clicks({1500}, 2047);
    const Channels rest(1, std::vector<float>(44100, 0.0f));
    for (int mode : {0, 1})
    {
        Tracker tracker = make(44100, 1, mode);
        // The count of 100 must not advance the stream although no samples come with it. If it
        // did, the click would later be reported at a position other than 1500.
        feed(*tracker, start, 2047);
        // Passing no input only analyses what is buffered.
        EXPECT_EQ(tracker->process(nullptr, 100), kBeatSuccess);
        EXPECT_EQ(tracker->getNumOfOnsets(), 0);
        feed(*tracker, rest, 44100);
        EXPECT_EQ(tracker->flush(), kBeatSuccess);
        EXPECT_EQ(positionsOf(onsetsOf(*tracker)), std::vector<int>{1500}) << mode;
    }
}

TEST(COnsetTracking, ANegativeFrameCountIsRefused)
{
    Tracker tracker = make(44100, 1, 0);
    float sample = 1.0f;
    float* channels[] = {&sample};
    EXPECT_EQ(tracker->process(channels, -1), kBeatInvalidArgument);
    EXPECT_EQ(tracker->process(nullptr, -1), kBeatInvalidArgument);
}

namespace
{
// A percussive mono signal: quiet 10 ms noise bursts and decaying tones of
// different levels, 100 to 300 ms apart.
Channels percussive(int sampleRate, int length, unsigned seed)
{
    // All distributions draw from this one generator, so the order of the draws is part of the
    // signal: adding or moving one changes every later hit for the same seed.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> gap(sampleRate / 10, sampleRate * 3 / 10);
    std::uniform_int_distribution<int> kind(1, 2);
    std::uniform_real_distribution<float> level(0.05f, 0.9f);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::uniform_real_distribution<float> pitch(80.0f, 2000.0f);
    Channels signal(1, std::vector<float>(length, 0.0f));
    std::vector<float>& x = signal[0];
    // Stopping a quarter of a second before the end leaves room for a whole noise burst, whose
    // loop has no bounds check of its own. The tone loop checks length itself because a tone may
    // outlast a shorter remainder.
    for (int start = sampleRate / 5; start < length - sampleRate / 4; start += gap(rng))
    {
        const float a = level(rng);
        switch (kind(rng))
        {
        case 1:
            for (int i = 0; i < sampleRate / 100; ++i)
                x[start + i] += 0.1f * a * noise(rng);
            break;
        default:
        {
            // Stops once it has decayed by 60 dB.
            const float f = pitch(rng) / static_cast<float>(sampleRate);
            // The envelope falls by e^-7 in 0.2 s, so it reaches a thousandth of its start after
            // about 0.197 s. That is longer than the smallest gap of 100 ms, so a tone can still
            // ring when the next hit starts; hence samples are added, not assigned.
            const float decay = std::exp(-7.0f / (0.2f * static_cast<float>(sampleRate)));
            float envelope = a;
            for (int i = start; i < length && envelope > a * 1e-3f; ++i, envelope *= decay)
                x[i] += envelope * std::sin(6.2831853f * f * static_cast<float>(i - start));
        }
        }
    }
    return signal;
}
} // namespace

namespace
{
struct NamedSignal
{
    const char* name;
    Channels signal;
};

// The signals the properties are checked on, all shorter than the interval
// of the statistics decay: the percussive signal and 4.5 s of the 4/4 drum
// kit. The kit starts after 250 ms because a hit on the very first samples
// has no earlier frame to rise from: its onset is placed where its sound
// first rises after the first frame, which leading zeros would change.
std::vector<NamedSignal> propertySignals(int sampleRate, unsigned seed)
{
    // The table entry is copied so that the changes below stay local to this signal. The seed
    // affects only the percussive signal.
    rhythm::RhythmCase drums = *rhythm::findCase("drums-4-4-120");
    drums.sampleRate = sampleRate;
    drums.seconds = 4.5;
    drums.startOffset = 0.25;
    return {{"percussive", percussive(sampleRate, 3 * sampleRate, seed)}, {"drums", rhythm::makeFixture(drums).audio}};
}
} // namespace

TEST(COnsetTracking, BlockSizesDoNotMatter)
{
    const int rate = 44100;
    for (const auto& [name, signal] : propertySignals(rate, 11))
    {
        for (int mode : {0, 1})
        {
            const auto reference = run(rate, signal, mode, 1024);
            // Two empty lists would also compare equal, so the reference must hold a fair number
            // of onsets before the comparison means anything.
            ASSERT_GT(reference.size(), 8u) << name;
            // The sizes cover single samples, a block that does not divide the hop, blocks far
            // longer than a frame, and the whole signal at once. With 132300 percussive samples,
            // 100000 also leaves a shorter last block.
            for (int block : {1, 7, 32768, 100000, static_cast<int>(signal[0].size())})
                EXPECT_TRUE(sameOnsets(run(rate, signal, mode, block), reference))
                    << name << ", mode " << mode << ", block " << block;
        }
    }
}

TEST(COnsetTracking, PowersOfTwoInGainChangeNothing)
{
    const int rate = 44100;
    for (const auto& [name, signal] : propertySignals(rate, 12))
    {
        const auto reference = run(rate, signal, 0);
        ASSERT_GT(reference.size(), 8u) << name;
        for (int k = -3; k <= 3; ++k)
        {
            Channels scaled = signal;
            for (float& x : scaled[0])
                x = std::ldexp(x, k);
            // Scaling by 2^k, here 1/8 to 8, changes only the exponent of a normal float, so
            // rounding goes the same way at every scale. The common factor then cancels when
            // strengths are divided by the largest. A gain such as 3 would round differently and
            // could not be held to the same result.
            EXPECT_TRUE(sameOnsets(run(rate, scaled, 0), reference)) << name << ", 2^" << k;
        }
    }
}

TEST(COnsetTracking, IdenticalChannelsGiveTheMonoResult)
{
    const int rate = 48000;
    for (const auto& [name, mono] : propertySignals(rate, 13))
    {
        for (int mode : {0, 1})
        {
            const auto reference = run(rate, mono, mode);
            ASSERT_GT(reference.size(), 8u) << name;
            EXPECT_TRUE(sameOnsets(run(rate, Channels{mono[0], mono[0]}, mode), reference))
                << name << ", mode " << mode;
            EXPECT_TRUE(sameOnsets(run(rate, Channels{mono[0], mono[0], mono[0], mono[0]}, mode), reference))
                << name << ", mode " << mode;
        }
    }
}

TEST(COnsetTracking, LeadingZerosShiftEveryPositionByThemselves)
{
    const int rate = 44100;
    const int hop = 256;
    for (const auto& [name, signal] : propertySignals(rate, 14))
    {
        const auto reference = run(rate, signal, 0);
        ASSERT_GT(reference.size(), 8u) << name;
        for (int m : {1, 5, 37})
        {
            // Only whole hops are put in front, 256, 1280 and 9472 samples, so the frames keep
            // their alignment to the signal. Another shift would cut the sound into different
            // frames and could move onsets by more than the shift.
            Channels shifted(1, std::vector<float>(m * hop, 0.0f));
            shifted[0].insert(shifted[0].end(), signal[0].begin(), signal[0].end());
            const auto onsets = run(rate, shifted, 0);
            ASSERT_EQ(onsets.size(), reference.size()) << name << ", " << m << " hops";
            for (std::size_t k = 0; k < onsets.size(); ++k)
                EXPECT_EQ(onsets[k].position, reference[k].position + m * hop)
                    << name << ", " << m << " hops, onset " << k;
        }
    }
}

TEST(COnsetTracking, ResetAndClearGiveAFreshTracker)
{
    const int rate = 44100;
    const Channels first = percussive(rate, 2 * rate, 15);
    const Channels second = percussive(rate, 3 * rate, 16);
    for (int mode : {0, 1})
    {
        Tracker tracker = make(rate, 1, mode);
        feed(*tracker, first, 1024);
        ASSERT_EQ(tracker->flush(), kBeatSuccess);
        ASSERT_GT(tracker->getNumOfOnsets(), 0);
        EXPECT_EQ(tracker->reset(), kBeatSuccess);
        EXPECT_GT(tracker->getNumOfOnsets(), 0); // reset keeps the list
        // Without this the onsets of the first signal would stay in front of the new ones, and in
        // mode 1 the last of them could also take part in merging.
        tracker->getOnsetList()->clear();
        feed(*tracker, second, 1024);
        ASSERT_EQ(tracker->flush(), kBeatSuccess);
        // Equality with a newly made tracker shows that reset also restarts the position count and
        // forgets the audio and statistics of the first signal.
        EXPECT_TRUE(sameOnsets(onsetsOf(*tracker), run(rate, second, mode))) << mode;
    }
}

TEST(COnsetTracking, GroupedOnsetsStayApartWithStrengthsInRange)
{
    for (int rate : {22050, 44100, 96000})
    {
        OnsetParameters p{};
        ASSERT_TRUE(makeOnsetParameters(p, rate, 0));
        const auto onsets = run(rate, percussive(rate, 4 * rate, 17), 0);
        ASSERT_GT(onsets.size(), 8u) << rate;
        for (std::size_t k = 0; k < onsets.size(); ++k)
        {
            EXPECT_GT(onsets[k].value, 0.0f) << rate << ", onset " << k;
            // The strongest onset has v / G = 1, which gives the upper bound of 1 - e^-3. All
            // weaker ones lie below it.
            EXPECT_LE(onsets[k].value, 1.0f - std::exp(-3.0f)) << rate << ", onset " << k;
            if (k > 0)
            {
                EXPECT_GE(onsets[k].position - onsets[k - 1].position, p.mergeDistance) << rate << ", onset " << k;
            }
        }
    }
}

TEST(COnsetTracking, Mode1ReplacesAnOnsetWithinFiftyMsOnlyWhenStronger)
{
    const int rate = 44100;
    // 50 ms at 44100 Hz. The cases place the earlier onset either 1000 samples, about 23 ms,
    // before the click or exactly this far, where both onsets must survive: the reach excludes
    // 2205 itself.
    const int s50 = 2205;
    const int click = rate;
    const Channels signal = clicks({click}, 2 * rate);
    const auto alone = run(rate, signal, 1);
    ASSERT_EQ(positionsOf(alone), std::vector<int>{click});
    // The click's own strength, measured with an empty list, lets the cases sit just above, at and
    // just below it. A tie keeps the earlier onset.
    const float s = alone[0].value;

    // The list holds one earlier onset before the click is analysed.
    const struct
    {
        const char* name;
        int position;
        float value;
        std::vector<int> positions;
    } cases[] = {
        {"stronger and close", click - 1000, s + 0.01f, {click - 1000}},
        {"as strong and close", click - 1000, s, {click - 1000}},
        {"weaker and close", click - 1000, s - 0.01f, {click}},
        {"weaker, just out of reach", click - s50, s - 0.01f, {click - s50, click}},
        {"stronger, just out of reach", click - s50, s + 0.01f, {click - s50, click}},
    };
    for (const auto& c : cases)
    {
        Tracker tracker = make(rate, 1, 1);
        ASSERT_EQ(tracker->getOnsetList()->addOnset(c.position, c.value), kBeatSuccess);
        feed(*tracker, signal, 1024);
        ASSERT_EQ(tracker->flush(), kBeatSuccess);
        const auto onsets = onsetsOf(*tracker);
        EXPECT_EQ(positionsOf(onsets), c.positions) << c.name;
        // The last onset shows which one survived: it carries s if it is the click, otherwise the
        // value stored beforehand. When both are kept, the click comes last.
        EXPECT_EQ(onsets.back().value, c.positions.back() == click ? s : c.value) << c.name;
    }

    // Neither the first onset of a stream nor one after an onset at position 0
    // is merged.
    const Channels early = clicks({1500}, rate);
    ASSERT_EQ(positionsOf(run(rate, early, 1)), std::vector<int>{1500});
    Tracker tracker = make(rate, 1, 1);
    // 1500 samples is less than the reach of 2205, so distance alone would allow a merge here.
    // Both onsets must remain all the same.
    ASSERT_EQ(tracker->getOnsetList()->addOnset(0, 2.0f), kBeatSuccess);
    feed(*tracker, early, 1024);
    ASSERT_EQ(tracker->flush(), kBeatSuccess);
    EXPECT_EQ(positionsOf(onsetsOf(*tracker)), (std::vector<int>{0, 1500}));
}

TEST(COnsetTracking, AnOnsetThatCannotBeStoredIsReported)
{
    const int rate = 44100;
    Tracker tracker = make(rate, 1, 1);
    // Fill the reserved list so that the next onset needs more memory.
    BeatMark* marks = nullptr;
    const int capacity = tracker->getOnsetList()->getMarks(&marks);
    // All the filler marks lie at position 0, so the click is not merged into the last one and has
    // to be appended, which needs the memory.
    const std::vector<BeatMark> full(capacity, BeatMark{0, 0.5f, 0.0f, 0.0f});
    ASSERT_EQ(tracker->getOnsetList()->setMarks(full.data(), capacity), kBeatSuccess);

    Channels signal = clicks({rate}, 2 * rate);
    float* channels[] = {signal[0].data()};
    {
        // The scope ends the forced failure before the list is examined. The error has to come
        // from process itself, as no flush follows, and a single attempt shows that the tracker
        // does not try again after it.
        FailingMarkMemory failing;
        EXPECT_EQ(tracker->process(channels, 2 * rate), kBeatOutOfMemory);
        EXPECT_EQ(failing.attempts(), 1);
    }
    // The failed onset must leave the list as it was, with the same count and the same last
    // position.
    EXPECT_EQ(tracker->getNumOfOnsets(), capacity);
    EXPECT_EQ(tracker->getOnsetList()->getLastPosition(), 0);
}

TEST(COnsetTracking, BandsSplitTheSpectrum)
{
    const int rate = 44100;
    const std::vector<int> positions = clickPositions(rate, 8, 9);
    const Channels signal = clicks(positions, positions.back() + rate / 2);
    const Channels tones = percussive(rate, 3 * rate, 18);

    // Without bands the tracker works on one band until its first band
    // update (6 s).
    for (const Channels* s : {&signal, &tones})
    {
        COnsetTracking* automatic = nullptr;
        ASSERT_EQ(COnsetTracking::createInstance(automatic, rate, 1, 0, 0, nullptr, 0), kBeatSuccess);
        Tracker tracker(automatic);
        feed(*tracker, *s, 1024);
        ASSERT_EQ(tracker->flush(), kBeatSuccess);
        EXPECT_TRUE(sameOnsets(onsetsOf(*tracker), run(rate, *s, 0)));
    }

    // Clicks are broadband: every band sees them. The top band here is the
    // single highest bin.
    const int edges[] = {500, 4000, 21483};
    for (int bands : {2, 3, 4})
    {
        COnsetTracking* raw = nullptr;
        // An edge count one below the band count is taken from the end of the array: 2 bands get
        // {21483}, 3 get {4000, 21483} and 4 get all three. The top band is thus the same in each
        // round.
        ASSERT_EQ(COnsetTracking::createInstance(raw, rate, 1, 0, bands, edges + 3 - (bands - 1), 0), kBeatSuccess);
        Tracker tracker(raw);
        feed(*tracker, signal, 1024);
        ASSERT_EQ(tracker->flush(), kBeatSuccess);
        EXPECT_EQ(positionsOf(onsetsOf(*tracker)), positions) << bands;
    }
}

} // namespace cOnsetTrackingTest
