/*
 * Checks the rhythm generator at two depths: compose gives the events and the truth without sound,
 * and makeFixture adds the rendered audio. Timing, drops and jitter are tested on the truth alone,
 * while noise, gain and padding are measured by rendering two cases that differ only in the
 * settings at hand. Expected values are worked out from the case's own numbers, several of them
 * resting on the default tempo of 120 BPM in 4/4. The last test walks the case table and holds its
 * entries to rules that a new case must meet too.
 */
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"
#include "support/rhythm/Score.h"
#include "support/rhythm/TempoCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

namespace
{
using namespace rhythm;

// Compares the stored bits, not the values, so 0.0 and -0.0 count as different. The lengths are
// tested first because memcmp reads the length of a's channel from both.
bool sameBits(const Audio& a, const Audio& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t ch = 0; ch < a.size(); ++ch)
        if (a[ch].size() != b[ch].size() || std::memcmp(a[ch].data(), b[ch].data(), a[ch].size() * sizeof(float)) != 0)
            return false;
    return true;
}

// Every voice and every perturbation that draws random numbers.
RhythmCase busyCase()
{
    return {.sampleRate = 22050,
            .channels = 2,
            .seconds = 6.0,
            .tempoStart = 118.0,
            .tempoEnd = 126.0,
            .startOffset = 0.13,
            .pattern = Pattern::drumsPadsBass,
            .perturb = {.jitterMs = 8.0,
                        .dropProbability = 0.2,
                        .extraPerBar = 1.5,
                        .gainDb = -6.0,
                        .snrDb = 20.0,
                        .leadInSeconds = 0.25,
                        .tailSeconds = 0.5,
                        .stereo = Stereo::panned},
            .seed = 7};
}

TEST(Generator, SameSeedSameBitsOtherSeedOtherBits)
{
    const RhythmCase c = busyCase();
    const Fixture a = makeFixture(c);
    const Fixture b = makeFixture(c);
    EXPECT_TRUE(sameBits(a.audio, b.audio));
    EXPECT_EQ(a.truth.beats, b.truth.beats);
    ASSERT_EQ(a.truth.onsets.size(), b.truth.onsets.size());
    for (std::size_t i = 0; i < a.truth.onsets.size(); ++i)
        EXPECT_EQ(a.truth.onsets[i].sample, b.truth.onsets[i].sample);

    RhythmCase other = c;
    other.seed = 8;
    const Fixture d = makeFixture(other);
    EXPECT_FALSE(sameBits(a.audio, d.audio));
    EXPECT_EQ(a.truth.beats, d.truth.beats); // the grid does not depend on the seed
}

// Renders the events of one voice by themselves, so that the first sample that is not zero must
// belong to that voice's first event. The comparison is exact: a voice whose first sample is zero
// would appear to start late and fail.
TEST(Generator, EachVoiceAloneStartsOnItsOnset)
{
    const RhythmCase cases[] = {
        {.sampleRate = 11025,
         .seconds = 3.0,
         .startOffset = 0.3,
         .pattern = Pattern::clicks,
         .perturb = {.leadInSeconds = 0.2}},
        {.sampleRate = 11025,
         .seconds = 3.0,
         .startOffset = 0.3,
         .pattern = Pattern::bursts,
         .perturb = {.leadInSeconds = 0.2}},
        {.sampleRate = 48000,
         .seconds = 5.0,
         .startOffset = 0.3,
         .pattern = Pattern::drumsPadsBass,
         .perturb = {.gainDb = -40.0, .leadInSeconds = 0.2}},
        {.sampleRate = 48000,
         .seconds = 5.0,
         .startOffset = 0.3,
         .pattern = Pattern::slowPads,
         .perturb = {.leadInSeconds = 0.2}},
    };
    std::set<unsigned> seen;
    for (const RhythmCase& c : cases)
    {
        const Score score = compose(c);
        // Voices are single bits, so doubling walks them from 1 up to slowPad, which has to stay
        // the highest; a voice added above it would not be tested.
        for (unsigned voice = 1; voice <= slowPad; voice <<= 1)
        {
            std::vector<VoiceEvent> alone;
            std::ranges::copy_if(score.events, std::back_inserter(alone),
                                 [voice](const VoiceEvent& e) { return e.voice == voice; });
            if (alone.empty())
                continue;
            seen.insert(voice);
            const Audio rendered = render(c, alone);
            const std::vector<float>& audio = rendered[0];
            const auto first = std::ranges::find_if(audio, [](float s) { return s != 0.0f; }) - audio.begin();
            EXPECT_EQ(first, alone.front().sample) << "voice " << voice;
            // Slow pads leave no onset in the truth, so there is nothing to look up for them.
            if (voice != slowPad)
            {
                const auto onset = std::ranges::find_if(score.truth.onsets,
                                                        [voice](const Onset& o) { return (o.voices & voice) != 0u; });
                ASSERT_NE(onset, score.truth.onsets.end()) << "voice " << voice;
                EXPECT_EQ(onset->sample, first) << "voice " << voice;
            }
        }
    }
    // Voices absent from a pattern are skipped above; this count makes sure that the four cases
    // together still sounded eight.
    EXPECT_EQ(seen.size(), 8u);
}

TEST(Generator, VoicesStruckTogetherMakeOneOnset)
{
    const RhythmCase c{.seconds = 8.0, .pattern = Pattern::drumsPadsBass};
    const Truth truth = compose(c).truth;
    // Hats on every eighth; on a bar start kick, hat, bass and pad together.
    ASSERT_EQ(truth.onsets.size(), truth.halfBeats.size());
    for (std::size_t i = 0; i < truth.onsets.size(); ++i)
        EXPECT_EQ(truth.onsets[i].sample, std::llround(truth.halfBeats[i] * c.sampleRate));
    // Onsets here are half a beat apart, so index 0 is the bar start, 2 the second beat and 4 the
    // third.
    EXPECT_EQ(truth.onsets[0].voices, unsigned{kick | hiHat | bass | pad});
    EXPECT_EQ(truth.onsets[2].voices, unsigned{snare | hiHat});
    EXPECT_EQ(truth.onsets[4].voices, unsigned{kick | hiHat});
    EXPECT_EQ(truth.chordChanges, truth.barStarts);

    const Truth slow = compose({.seconds = 8.0, .pattern = Pattern::slowPads}).truth;
    EXPECT_TRUE(slow.onsets.empty());
    EXPECT_EQ(slow.chordChanges, slow.barStarts);
}

TEST(Generator, RampBeatsSitOnTheIntegralOfTheTempo)
{
    const RhythmCase c{.seconds = 60.0, .tempoStart = 110.0, .tempoEnd = 130.0, .startOffset = 0.05};
    const Truth truth = compose(c).truth;
    const auto tempo = [&](double t) { return c.tempoStart + (c.tempoEnd - c.tempoStart) * t / c.seconds; };
    // The tempo is linear, so the trapezoid is its exact integral.
    const auto beatsBetween = [&](double a, double b) { return (b - a) * (tempo(a) + tempo(b)) / 2.0 / 60.0; };

    // One more than the whole beats that fit, for the beat at the offset itself: 59.95 s at a mean
    // of 120.008 BPM hold 119.9 beats, so 120 are expected.
    ASSERT_EQ(truth.beats.size(), static_cast<std::size_t>(std::floor(beatsBetween(c.startOffset, c.seconds))) + 1);
    ASSERT_EQ(truth.tempoAtBeat.size(), truth.beats.size());
    for (std::size_t n = 0; n < truth.beats.size(); ++n)
    {
        const double t = truth.beats[n];
        // Beat n should lie n beats after the offset. What is left over is in beats and is turned
        // into seconds at the local tempo, so the limit is one microsecond.
        const double phaseError = beatsBetween(c.startOffset, t) - static_cast<double>(n);
        EXPECT_LT(std::abs(phaseError) * 60.0 / tempo(t), 1e-6) << "beat " << n;
        EXPECT_NEAR(truth.tempoAtBeat[n], tempo(t), 1e-9);
    }
    // The ramp starts at time zero, not at the first beat, which therefore already has 110.0167
    // BPM.
    EXPECT_NEAR(truth.tempoAtBeat.front(), 110.0 + 20.0 * 0.05 / 60.0, 1e-9);
}

TEST(Generator, BarsStartEveryBarOfBeats)
{
    for (int beatsPerBar : {4, 3})
    {
        const Truth truth = compose({.seconds = 12.0, .beatsPerBar = beatsPerBar, .pattern = Pattern::drums}).truth;
        EXPECT_EQ(truth.beatsPerBar, beatsPerBar);
        // Rounds up, so that a last bar cut short counts as well. Twelve seconds hold 24 beats,
        // which make 6 bars of four or 8 of three.
        ASSERT_EQ(truth.barStarts.size(), (truth.beats.size() + beatsPerBar - 1) / beatsPerBar);
        for (std::size_t b = 0; b < truth.barStarts.size(); ++b)
            EXPECT_EQ(truth.barStarts[b], truth.beats[b * beatsPerBar]);
        // The kick marks the bar start, and in 4/4 beat 3 as well.
        for (const Onset& o : truth.onsets)
        {
            // Beats are 0.5 s apart at the default tempo. Multiples of 0.25 s are exact in binary,
            // which is what allows the comparisons with == below; a hat between beats gives a
            // value such as 1.5 and expects no kick.
            const double beat = o.seconds / 0.5;
            const bool kickBeat =
                std::fmod(beat, beatsPerBar) == 0.0 || (beatsPerBar == 4 && std::fmod(beat, 4.0) == 2.0);
            EXPECT_EQ((o.voices & kick) != 0u, kickBeat) << o.seconds;
        }
    }
}

TEST(Generator, JitterHasTheRequestedSigmaAndLeavesTheGrid)
{
    // 1000 clicks at 240 BPM.
    RhythmCase c{.sampleRate = 11025,
                 .seconds = 250.5,
                 .tempoStart = 240.0,
                 .tempoEnd = 240.0,
                 .startOffset = 0.5,
                 .perturb = {.jitterMs = 12.0},
                 .seed = 3};
    const Truth jittered = compose(c).truth;
    c.perturb.jitterMs = 0.0;
    const Truth steady = compose(c).truth;
    EXPECT_EQ(jittered.beats, steady.beats);
    EXPECT_EQ(jittered.halfBeats, steady.halfBeats);

    // The spacing of 250 ms is some twenty times the jitter's sigma, so clicks keep their order
    // and onset i can be paired with beat i.
    ASSERT_EQ(jittered.onsets.size(), 1000u);
    double sum = 0.0, sumSquares = 0.0;
    for (std::size_t i = 0; i < 1000; ++i)
    {
        const double d = jittered.onsets[i].seconds - jittered.beats[i];
        sum += d;
        sumSquares += d * d;
    }
    const double mean = sum / 1000.0;
    const double sigma = std::sqrt(sumSquares / 1000.0 - mean * mean);
    EXPECT_NEAR(sigma, 0.012, 0.0012);
}

TEST(Generator, DropsAndExtraEvents)
{
    const RhythmCase dropping{.sampleRate = 11025,
                              .seconds = 200.0,
                              .tempoStart = 240.0,
                              .tempoEnd = 240.0,
                              .perturb = {.dropProbability = 0.25}};
    const Truth dropped = compose(dropping).truth;
    // 200 s at 240 BPM are 800 beats. A share of 0.75 over that many independent draws has a
    // standard deviation of about 0.015, so 0.05 leaves a little over three of them.
    EXPECT_NEAR(static_cast<double>(dropped.onsets.size()) / static_cast<double>(dropped.beats.size()), 0.75, 0.05);

    // Pads are never dropped, even when everything else is.
    const Truth band =
        compose({.seconds = 8.0, .pattern = Pattern::drumsPadsBass, .perturb = {.dropProbability = 1.0}}).truth;
    ASSERT_EQ(band.onsets.size(), band.barStarts.size());
    for (const Onset& o : band.onsets)
        EXPECT_EQ(o.voices, unsigned{pad});

    // 100 bars of clicks at 120 BPM with two extra clicks per bar, each at
    // least an eighth of a beat from the nearest half beat.
    const RhythmCase adding{.sampleRate = 11025, .seconds = 200.0, .perturb = {.extraPerBar = 2.0}};
    const Truth extra = compose(adding).truth;
    ASSERT_EQ(extra.barStarts.size(), 100u);
    // 400 beats and two extras in each of 100 bars make 600 onsets; an extra merged with a click
    // would lower the count.
    EXPECT_EQ(extra.onsets.size(), extra.beats.size() + 200u);
    std::size_t offGrid = 0;
    for (const Onset& o : extra.onsets)
    {
        // Distance to the nearest multiple of 0.25 s, half a beat at 120 BPM: 1.35 s lies 0.10 s
        // from 1.25. Up to one sample period still counts as on the grid, which allows for times
        // rounded to whole samples.
        const double distance = std::abs(std::remainder(o.seconds, 0.25));
        if (distance > 1.0 / adding.sampleRate)
        {
            ++offGrid;
            EXPECT_GE(distance, 0.0625 - 1.0 / adding.sampleRate) << o.seconds;
        }
    }
    EXPECT_EQ(offGrid, 200u);
}

TEST(Generator, NoiseAtTheRequestedSnr)
{
    RhythmCase c{.sampleRate = 22050,
                 .seconds = 6.0,
                 .pattern = Pattern::drumsPadsBass,
                 .perturb = {.snrDb = 7.5, .leadInSeconds = 1.0}};
    const Audio noisy = makeFixture(c).audio;
    // An infinite ratio means no noise. The seed and the other settings stay the same, so
    // subtracting the two renderings leaves the noise alone.
    c.perturb.snrDb = INFINITY;
    const Audio clean = makeFixture(c).audio;
    double signal = 0.0, noise = 0.0;
    for (std::size_t i = 0; i < clean[0].size(); ++i)
    {
        signal += double{clean[0][i]} * clean[0][i];
        const double n = double{noisy[0][i]} - clean[0][i];
        noise += n * n;
    }
    // Both sums run over the one-second lead-in too. Noise scaled from the six seconds of music
    // alone but spread over all seven would measure 0.67 dB too low, well outside the tolerance.
    EXPECT_NEAR(10.0 * std::log10(signal / noise), 7.5, 0.1);
}

TEST(Generator, StereoIdenticalOrPanned)
{
    RhythmCase c{.sampleRate = 22050,
                 .channels = 2,
                 .seconds = 4.0,
                 .pattern = Pattern::drumsPadsBass,
                 .perturb = {.jitterMs = 5.0, .snrDb = 15.0}};
    const Audio same = makeFixture(c).audio;
    ASSERT_EQ(same.size(), 2u);
    // Identical to the bit with noise present, so both channels must carry the same noise, not two
    // separate draws.
    EXPECT_EQ(std::memcmp(same[0].data(), same[1].data(), same[0].size() * sizeof(float)), 0);

    c.perturb.stereo = Stereo::panned;
    const Audio panned = makeFixture(c).audio;
    ASSERT_EQ(panned.size(), 2u);
    EXPECT_NE(panned[0], panned[1]);
}

TEST(Generator, LeadInAndTailShiftAndPadTheFile)
{
    const RhythmCase plain{.sampleRate = 16000, .seconds = 4.0, .startOffset = 0.25, .pattern = Pattern::bursts};
    RhythmCase padded = plain;
    padded.perturb.leadInSeconds = 1.5;
    padded.perturb.tailSeconds = 0.75;
    const Fixture a = makeFixture(plain);
    const Fixture b = makeFixture(padded);
    EXPECT_EQ(a.audio[0].size(), 64000u);
    ASSERT_EQ(b.audio[0].size(), 64000u + 24000u + 12000u);
    EXPECT_TRUE(std::equal(a.audio[0].begin(), a.audio[0].end(), b.audio[0].begin() + 24000));
    ASSERT_EQ(a.truth.beats.size(), b.truth.beats.size());
    for (std::size_t i = 0; i < a.truth.beats.size(); ++i)
        EXPECT_DOUBLE_EQ(b.truth.beats[i], a.truth.beats[i] + 1.5);
    ASSERT_EQ(a.truth.onsets.size(), b.truth.onsets.size());
    for (std::size_t i = 0; i < a.truth.onsets.size(); ++i)
        EXPECT_EQ(b.truth.onsets[i].sample, a.truth.onsets[i].sample + 24000);
}

TEST(Generator, GainScalesTheMix)
{
    RhythmCase c{.sampleRate = 11025, .seconds = 3.0, .pattern = Pattern::drums};
    const Audio full = makeFixture(c).audio;
    c.perturb.gainDb = -20.0;
    const Audio quiet = makeFixture(c).audio;
    // -20 dB is a factor of 10^(-20/20) = 0.1. ASSERT stops at the first bad sample instead of
    // reporting thousands.
    for (std::size_t i = 0; i < full[0].size(); ++i)
        ASSERT_NEAR(quiet[0][i], 0.1f * full[0][i], 1e-6f) << i;
}

TEST(Generator, RejectsCasesOutOfRange)
{
    // Each row spoils one field and leaves the rest at their defaults. The panned row depends on
    // the default channel count, since the tests above pan two channels without an error.
    const struct
    {
        RhythmCase c;
        const char* field;
    } cases[] = {
        {{.sampleRate = 11024}, "sampleRate"},
        {{.sampleRate = 192001}, "sampleRate"},
        {{.channels = 0}, "channels"},
        {{.seconds = 0.0}, "seconds"},
        {{.tempoEnd = 0.0}, "tempoEnd"},
        {{.beatsPerBar = 2}, "beatsPerBar"},
        {{.perturb = {.dropProbability = 1.5}}, "dropProbability"},
        {{.perturb = {.stereo = Stereo::panned}}, "stereo"},
    };
    for (const auto& [c, field] : cases)
    {
        try
        {
            compose(c);
            ADD_FAILURE() << field << " accepted";
        }
        catch (const std::invalid_argument& e)
        {
            // The message is the bare field name and the comparison is exact, so wording added to
            // it breaks this test.
            EXPECT_STREQ(e.what(), field);
        }
    }
}

TEST(CaseTable, EveryCaseRendersWithItsTruth)
{
    std::set<std::string_view> names;
    for (const NamedCase& nc : caseTable())
    {
        SCOPED_TRACE(std::string(nc.name));
        EXPECT_TRUE(names.insert(nc.name).second) << "duplicate name";
        // Compares addresses: findCase must hand out the record in the table, not a copy.
        EXPECT_EQ(findCase(nc.name), &nc.record);
        const RhythmCase& c = nc.record;
        const Fixture f = makeFixture(c);
        ASSERT_EQ(f.audio.size(), static_cast<std::size_t>(c.channels));
        EXPECT_EQ(f.audio[0].size(), static_cast<std::size_t>(totalFrames(c)));
        EXPECT_TRUE(std::ranges::all_of(f.audio[0], [](float s) { return std::isfinite(s); }));
        EXPECT_FALSE(f.truth.beats.empty());
        const std::size_t beats = f.truth.beats.size();
        // The half beat after the last beat may fall past the end, so one may be missing: with 8
        // beats there are 15 or 16.
        ASSERT_GE(f.truth.halfBeats.size(), 2 * beats - 1);
        ASSERT_LE(f.truth.halfBeats.size(), 2 * beats);
        for (std::size_t i = 0; i < beats; ++i)
            EXPECT_EQ(f.truth.halfBeats[2 * i], f.truth.beats[i]);
        // Holds in both directions: a case of any other pattern needs at least one onset left
        // after its drops.
        EXPECT_EQ(f.truth.onsets.empty(), c.pattern == Pattern::silence || c.pattern == Pattern::slowPads);
    }
    EXPECT_EQ(findCase("no-such-case"), nullptr);
}
} // namespace
