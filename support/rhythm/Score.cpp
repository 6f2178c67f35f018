/*
 * Turns a rhythm case into sorted voice events and the truth that goes with them. compose takes
 * the unjittered grid from gridTruth, lists strikes by beat phase, and has place turn the phases
 * into samples. strikeVoices splits each strike into events of one voice, and addEventTruth reads
 * onsets and chord changes back from those events, so jitter and drops show up in the truth. Each
 * kind of random choice has its own stream, so within a stream the order of strikes decides which
 * draw goes where.
 */
#include "support/rhythm/Score.h"

#include "support/rhythm/MarkGrid.h"
#include "support/rhythm/Random.h"
#include "support/rhythm/TempoCurve.h"

#include <algorithm>
#include <cmath>

namespace rhythm
{
namespace
{
// Voices struck together at one phase of the beat.
struct Strike
{
    double phase; // beats from the first beat
    unsigned voices;
    int bar; // the bar it starts, or -1
};

// Half beats count from the first beat: even ones are beats, odd ones lie between. In 4/4, half
// beat 12 is beat 6, so beatInBar is 2 and drums get a hi-hat and a kick.
unsigned gridVoices(Pattern pattern, int beatsPerBar, int halfBeat)
{
    const bool onBeat = halfBeat % 2 == 0;
    const int beatInBar = halfBeat / 2 % beatsPerBar;
    const bool barStart = onBeat && beatInBar == 0;
    // This also holds on the off-beat half after such a beat, so it is only meaningful together
    // with onBeat. In 3/4 only the bar start has a kick, and the other two beats get the snare.
    const bool kickBeat = barStart || (beatsPerBar == 4 && beatInBar == 2);
    switch (pattern)
    {
    case Pattern::clicks: return onBeat ? click : 0u;
    case Pattern::bursts: return onBeat ? burst : 0u;
    case Pattern::drums:
    case Pattern::drumsPadsBass:
    {
        unsigned v = hiHat;
        if (onBeat)
            v |= kickBeat ? kick : snare;
        if (barStart && pattern == Pattern::drumsPadsBass)
            v |= bass | pad;
        return v;
    }
    case Pattern::pads: return barStart ? pad : 0u;
    case Pattern::slowPads: return barStart ? slowPad : 0u;
    case Pattern::silence: return 0u;
    }
    return 0u;
}

Voice extraVoice(Pattern pattern)
{
    // The default includes silence, so a silent pattern with extraPerBar above 0 still gets
    // bursts.
    switch (pattern)
    {
    case Pattern::clicks: return click;
    case Pattern::drums:
    case Pattern::drumsPadsBass: return snare;
    default: return burst;
    }
}

std::vector<Strike> gridStrikes(const RhythmCase& c, const TempoCurve& curve)
{
    std::vector<Strike> strikes;
    const int halfBeatsPerBar = 2 * c.beatsPerBar;
    // A falling ramp, extended past the music's end, may never reach a later phase. timeAtPhase
    // then gives NaN, the comparison is false and the loop ends.
    for (int h = 0; curve.timeAtPhase(0.5 * h) < c.seconds; ++h)
    {
        const unsigned v = gridVoices(c.pattern, c.beatsPerBar, h);
        if (v != 0u)
            strikes.push_back({0.5 * h, v, h % halfBeatsPerBar == 0 ? h / halfBeatsPerBar : -1});
    }
    return strikes;
}

// Extra events between the marks: a mean of extraPerBar per bar, each a
// quarter to three quarters of the way through a random half beat, so at
// least an eighth of a beat away from every mark.
void addExtraStrikes(const RhythmCase& c, std::size_t bars, std::vector<Strike>& strikes)
{
    const double rate = c.perturb.extraPerBar;
    if (rate <= 0.0)
        return;
    Random rng(c.seed, extraStream);
    const double whole = std::floor(rate);
    const int halfBeatsPerBar = 2 * c.beatsPerBar;
    for (std::size_t b = 0; b < bars; ++b)
    {
        // The fraction is the chance of one more event: a rate of 1.5 gives 1 extra, or 2 with
        // probability 0.5.
        const int count = static_cast<int>(whole) + (rng.uniform() < rate - whole ? 1 : 0);
        for (int k = 0; k < count; ++k)
        {
            const auto slot = static_cast<int>(rng.uniform() * halfBeatsPerBar);
            const double within = 0.25 + 0.5 * rng.uniform();
            // In bar 1 of 4/4, slot 3 with within at 0.5 gives 4 + 0.5 * 3.5 = 5.75 beats, midway
            // between the marks at 5.5 and 6.
            const double phase = static_cast<double>(b) * c.beatsPerBar + 0.5 * (slot + within);
            strikes.push_back({phase, extraVoice(c.pattern), -1});
        }
    }
}

Truth gridTruth(const RhythmCase& c, const TempoCurve& curve)
{
    Truth truth;
    truth.beatsPerBar = c.beatsPerBar;
    const double start = static_cast<double>(leadInFrames(c)) / c.sampleRate;
    for (int n = 0;; ++n)
    {
        const double t = curve.timeAtPhase(n);
        // Written as a negation so that NaN stops the loop too; t >= c.seconds would never be true
        // for it.
        if (!(t < c.seconds))
            break;
        truth.beats.push_back(start + t);
        // The curve runs on music time, so it takes t without the lead-in that the stored times
        // include.
        truth.tempoAtBeat.push_back(curve.tempoAt(t));
        if (n % c.beatsPerBar == 0)
            truth.barStarts.push_back(start + t);
    }
    truth.halfBeats = halfBeatGrid(c, 0);
    return truth;
}
// Where each strike lands in the file. Jitter moves a strike as a whole, so
// voices struck together stay one onset.
struct Placement
{
    std::vector<std::int64_t> samples;
    std::vector<bool> inside;             // in the music; extra strikes may fall past it
    std::vector<std::int64_t> barSamples; // each bar's start strike, then the music's end
};

Placement place(const RhythmCase& c, const TempoCurve& curve, const std::vector<Strike>& strikes, std::size_t bars)
{
    const std::int64_t lead = leadInFrames(c);
    const std::int64_t musicEnd = lead + musicFrames(c);
    const double sigma = c.perturb.jitterMs / 1000.0;
    Random jitter(c.seed, jitterStream);
    // The entry after the last bar is never overwritten and keeps musicEnd, so the last chord is
    // held to the end of the music.
    Placement p{std::vector<std::int64_t>(strikes.size()), std::vector<bool>(strikes.size()),
                std::vector<std::int64_t>(bars + 1, musicEnd)};
    for (std::size_t i = 0; i < strikes.size(); ++i)
    {
        const double t = curve.timeAtPhase(strikes[i].phase);
        const double moved = sigma > 0.0 ? t + sigma * jitter.normal() : t;
        p.samples[i] = lead + std::llround(moved * c.sampleRate);
        // The unjittered time is tested as well, so jitter can't pull in an extra strike that lies
        // past the end. The lower bound is the file's start, so an early strike may land in the
        // lead-in.
        p.inside[i] = t < c.seconds && p.samples[i] >= 0 && p.samples[i] < musicEnd;
        if (strikes[i].bar >= 0)
            p.barSamples[static_cast<std::size_t>(strikes[i].bar)] = p.samples[i];
    }
    return p;
}

std::vector<VoiceEvent> strikeVoices(const RhythmCase& c, const std::vector<Strike>& strikes, const Placement& p)
{
    std::vector<VoiceEvent> events;
    Random drops(c.seed, dropStream);
    Random seeds(c.seed, voiceStream);
    for (std::size_t i = 0; i < strikes.size(); ++i)
    {
        const Strike& s = strikes[i];
        for (unsigned bit = 1; bit <= s.voices; bit <<= 1)
        {
            if ((s.voices & bit) == 0u)
                continue;
            const auto voice = static_cast<Voice>(bit);
            // Both streams are drawn before any skip, so a voice left out doesn't shift the noise
            // or the drop decisions of the voices after it.
            const std::uint64_t seed = seeds.next();
            const bool dropped = drops.uniform() < c.perturb.dropProbability;
            // Pads carry the harmony: dropping one would change the chord
            // sequence rather than perturb the rhythm.
            const bool isPad = voice == pad || voice == slowPad;
            if (!p.inside[i] || (dropped && !isPad))
                continue;
            VoiceEvent e{voice, p.samples[i], 0, 0, seed};
            if (s.bar >= 0 && (voice == bass || isPad))
            {
                const auto bar = static_cast<std::size_t>(s.bar);
                // Large jitter can put the next bar's start at or before this one. The hold must
                // still be at least 1, because envelope reads the level at hold - 1. Bar starts at
                // samples 1000 and 89200 give a hold of 88200.
                e.hold = std::max<std::int64_t>(1, p.barSamples[bar + 1] - p.samples[i]);
                e.chord = s.bar % kProgressionLength;
            }
            events.push_back(e);
        }
    }
    // Extra strikes come after the whole grid in the list and jitter can swap neighbours, so
    // samples are out of order until here.
    std::ranges::stable_sort(events, {}, &VoiceEvent::sample);
    return events;
}

void addEventTruth(const RhythmCase& c, const std::vector<VoiceEvent>& events, Truth& truth)
{
    for (const VoiceEvent& e : events)
    {
        const double seconds = static_cast<double>(e.sample) / c.sampleRate;
        if (e.voice == pad || e.voice == slowPad)
            truth.chordChanges.push_back(seconds);
        if (e.voice == slowPad)
            continue;
        // Comparing with the last onset alone is enough because the events are sorted. A kick and
        // a hi-hat on one sample merge to 4 | 16 = 20.
        if (!truth.onsets.empty() && truth.onsets.back().sample == e.sample)
            truth.onsets.back().voices |= e.voice;
        else
            truth.onsets.push_back({e.sample, seconds, e.voice});
    }
}
} // namespace

Score compose(const RhythmCase& c)
{
    // Must come first: the curve divides by seconds, and the bar arithmetic by beatsPerBar.
    validate(c);
    const TempoCurve curve(c);
    Score score;
    score.truth = gridTruth(c, curve);
    const std::size_t bars = score.truth.barStarts.size();

    std::vector<Strike> strikes = gridStrikes(c, curve);
    // Appended after the grid, the extras take their jitter, seeds and drops last, so adding them
    // leaves the grid's own draws unchanged.
    addExtraStrikes(c, bars, strikes);
    score.events = strikeVoices(c, strikes, place(c, curve, strikes, bars));
    addEventTruth(c, score.events, score.truth);
    return score;
}
} // namespace rhythm
