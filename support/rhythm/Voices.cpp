/*
 * Synthesises the voices sample by sample and adds them to a buffer. addVoice works out how long
 * the event sounds, cuts the span to that length and hands it to the voice's own function, which
 * fills whatever span it gets. Every function adds to what is there, so overlapping events sum up.
 * Nothing is kept between calls: noise restarts from the event's seed and time from 0 at the
 * event's first sample.
 */
#include "support/rhythm/Voices.h"

#include "support/rhythm/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace rhythm
{
namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// C, A minor, F, G: pad tones around middle C and the roots two octaves
// lower, as MIDI notes.
constexpr std::array<std::array<int, 3>, kProgressionLength> kPadNotes{{
    {60, 64, 67},
    {57, 60, 64},
    {53, 57, 60},
    {55, 59, 62},
}};
// Indexed, like kPadNotes, by the event's chord, which compose keeps below kProgressionLength.
constexpr std::array<int, kProgressionLength> kBassNotes{36, 33, 41, 43};

double midiToHz(int note)
{
    // Note 69 is 440 Hz and 12 notes make an octave, so note 57 gives 220 Hz.
    return 440.0 * std::exp2((note - 69) / 12.0);
}

std::size_t lengthOf(double seconds, int sampleRate)
{
    return static_cast<std::size_t>(std::llround(seconds * sampleRate));
}

// A linear attack that is already above 0 on the first sample, held until
// hold, then a linear release.
double envelope(std::int64_t i, std::int64_t hold, double attack, double release)
{
    // Attack and release are in samples. With an attack of 441, sample 0 has level 1/441 and
    // sample 440 reaches 1.
    const auto level = [attack](std::int64_t j) { return std::min(1.0, static_cast<double>(j + 1) / attack); };
    if (i < hold)
        return level(i);
    // The release starts from the level actually reached, so a hold shorter than the attack makes
    // no jump: a hold of 100 with an attack of 441 falls from 100/441. It reaches 0 at sample hold
    // + release - 1.
    return level(hold - 1) * std::max(0.0, 1.0 - static_cast<double>(i - hold + 1) / release);
}

// Harmonic tones starting in cosine phase, so that they sum to their peak on
// the first sample.
double harmonics(double f0, int count, double t)
{
    // At t = 0 every cosine is 1, so three harmonics sum to 1 + 1/2 + 1/3, about 1.83.
    double sum = 0.0;
    for (int h = 1; h <= count; ++h)
        sum += std::cos(kTwoPi * h * f0 * t) / h;
    return sum;
}

void addBurst(const VoiceEvent& e, double rate, double gain, std::span<double> out)
{
    Random rng(e.seed);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += gain * 0.7 * std::exp(-static_cast<double>(i) / rate / 0.0015) * rng.symmetric();
}

void addKick(double rate, double gain, std::span<double> out)
{
    // The frequency falls from 150 Hz to 50 Hz: 50 + 100 exp(-t / 25 ms).
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        // The phase is the integral of the falling frequency, not frequency times t, which would
        // sweep wrongly. The exponential part adds at most 100 * 0.025 = 2.5 cycles.
        const double phase = kTwoPi * (50.0 * t + 100.0 * 0.025 * (1.0 - std::exp(-t / 0.025)));
        out[i] += gain * 0.5 * std::exp(-t / 0.06) * std::cos(phase);
    }
}

void addSnare(const VoiceEvent& e, double rate, double gain, std::span<double> out)
{
    Random rng(e.seed);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double tone = 0.25 * std::exp(-t / 0.05) * std::cos(kTwoPi * 185.0 * t);
        out[i] += gain * (tone + 0.3 * std::exp(-t / 0.035) * rng.symmetric());
    }
}

void addHiHat(const VoiceEvent& e, double rate, double gain, std::span<double> out)
{
    // One-pole high-pass at 7 kHz, or lower where the sample rate is low.
    const double rc = 1.0 / (kTwoPi * std::min(7000.0, 0.3 * rate));
    // At 11025 Hz the cutoff is 3307.5 Hz. The factor stays between 0 and 1, so the filter's
    // feedback dies away.
    const double a = rc / (rc + 1.0 / rate);
    Random rng(e.seed);
    double x1 = 0.0, y = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double x = rng.symmetric();
        // Needs the previous input, so x1 is updated only afterwards. With both states at 0, the
        // first output is a * x.
        y = a * (y + x - x1);
        x1 = x;
        out[i] += gain * 0.15 * std::exp(-static_cast<double>(i) / rate / 0.008) * y;
    }
}

void addBass(const VoiceEvent& e, double rate, double gain, std::span<double> out)
{
    const double f0 = midiToHz(kBassNotes[static_cast<std::size_t>(e.chord)]);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const auto n = static_cast<std::int64_t>(i);
        const double t = static_cast<double>(i) / rate;
        // The exponential fades the note even while it is held, so a long bar ends more quietly
        // than a short one.
        const double env = envelope(n, e.hold, 0.005 * rate, 0.02 * rate) * std::exp(-t / 0.6);
        out[i] += gain * 0.1 * env * harmonics(f0, 4, t);
    }
}

void addPad(const VoiceEvent& e, double rate, double gain, double attack, double release, std::span<double> out)
{
    std::array<double, 3> f{};
    std::ranges::transform(kPadNotes[static_cast<std::size_t>(e.chord)], f.begin(), midiToHz);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / rate;
        // The nine cosines peak together at 5.5, which the factor 0.03 below brings to 0.165
        // before gain and envelope.
        const double tones = harmonics(f[0], 3, t) + harmonics(f[1], 3, t) + harmonics(f[2], 3, t);
        out[i] += gain * 0.03 * envelope(static_cast<std::int64_t>(i), e.hold, attack * rate, release * rate) * tones;
    }
}
} // namespace

void addVoice(const VoiceEvent& e, int sampleRate, double gain, std::span<double> out)
{
    const double rate = sampleRate;
    // The pads' release and the held bass ring past the next chord.
    const auto held = [&](double release) { return static_cast<std::size_t>(e.hold) + lengthOf(release, sampleRate); };
    // The release times given to held must match those passed on in the second switch and in
    // addBass; a shorter length would cut the release off with a step.
    std::size_t length = 0;
    switch (e.voice)
    {
    case click: length = 1; break;
    case burst: length = lengthOf(0.005, sampleRate); break;
    case kick: length = lengthOf(0.15, sampleRate); break;
    case snare: length = lengthOf(0.12, sampleRate); break;
    case hiHat: length = lengthOf(0.03, sampleRate); break;
    case bass: length = held(0.02); break;
    case pad: length = held(0.04); break;
    case slowPad: length = held(1.0); break;
    }
    // first needs a count no larger than the span, so an event near the end of the buffer is cut
    // here. An empty span adds nothing.
    out = out.first(std::min(length, out.size()));

    switch (e.voice)
    {
    case click:
        for (double& s : out)
            s += gain * 0.9;
        break;
    case burst: addBurst(e, rate, gain, out); break;
    case kick: addKick(rate, gain, out); break;
    case snare: addSnare(e, rate, gain, out); break;
    case hiHat: addHiHat(e, rate, gain, out); break;
    case bass: addBass(e, rate, gain, out); break;
    case pad: addPad(e, rate, gain, 0.01, 0.04, out); break;
    case slowPad: addPad(e, rate, gain, 1.0, 1.0, out); break;
    }
}
} // namespace rhythm
