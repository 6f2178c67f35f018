/*
 * Turns a case and its voice events into sample data, and pairs that audio with the truth compose
 * gives for the same case. Voices are summed in double precision into one mix, or two when panned;
 * noise is then set against the finished mix, and last the samples are copied to the output
 * channels.
 */
#include "support/rhythm/Render.h"

#include "support/rhythm/Random.h"
#include "support/rhythm/Voices.h"

#include <cmath>
#include <numbers>

namespace rhythm
{
namespace
{
// Place of each voice between left (-1) and right (1) in panned stereo.
double panOf(Voice v)
{
    switch (v)
    {
    case click: return 0.3;
    case burst: return -0.3;
    case kick: return 0.0;
    case snare: return -0.25;
    case hiHat: return 0.5;
    case bass: return 0.0;
    case pad: return -0.5;
    case slowPad: return -0.5;
    }
    return 0.0;
}

// Constant-power panning.
double panGain(Voice v, std::size_t channel)
{
    // Pans -1 to 1 map to angles 0 to pi/2, where the squared gains sum to 1. Pan 0 gives about
    // 0.707 on both sides; the click's 0.3 gives about 0.52 left and 0.85 right.
    const double angle = (panOf(v) + 1.0) * std::numbers::pi / 4.0;
    return channel == 0 ? std::cos(angle) : std::sin(angle);
}

double sumOfSquares(const std::vector<std::vector<double>>& mix)
{
    double sum = 0.0;
    for (const auto& ch : mix)
        for (double s : ch)
            sum += s * s;
    return sum;
}

void addNoise(const RhythmCase& c, std::vector<std::vector<double>>& mix)
{
    const double signal = sumOfSquares(mix);
    // An infinite snrDb adds no noise, and a silent mix has no level to set noise against.
    if (std::isinf(c.perturb.snrDb) || signal == 0.0)
        return;
    Random rng(c.seed, noiseStream);
    std::vector<std::vector<double>> noise;
    for (const auto& ch : mix)
    {
        std::vector<double>& n = noise.emplace_back(ch.size());
        for (double& s : n)
            s = rng.normal();
    }
    // Scaled to the exact power, so the SNR holds however short the file.
    const double scale = std::sqrt(signal / std::pow(10.0, c.perturb.snrDb / 10.0) / sumOfSquares(noise));
    for (std::size_t ch = 0; ch < mix.size(); ++ch)
        for (std::size_t i = 0; i < mix[ch].size(); ++i)
            mix[ch][i] += scale * noise[ch][i];
}
} // namespace

Audio render(const RhythmCase& c, std::span<const VoiceEvent> events)
{
    validate(c);
    const auto frames = static_cast<std::size_t>(totalFrames(c));
    const bool panned = c.perturb.stereo == Stereo::panned;
    const double gain = std::pow(10.0, c.perturb.gainDb / 20.0);

    // Identical channels are one mix copied at the end, noise included.
    std::vector<std::vector<double>> mix(panned ? 2 : 1, std::vector<double>(frames));
    for (const VoiceEvent& e : events)
    {
        // subspan needs first to be at most frames, so an event must not start before 0 or past
        // the end.
        const auto first = static_cast<std::size_t>(e.sample);
        for (std::size_t ch = 0; ch < mix.size(); ++ch)
        {
            const double g = panned ? gain * panGain(e.voice, ch) : gain;
            addVoice(e, c.sampleRate, g, std::span<double>(mix[ch]).subspan(first));
        }
    }
    // Runs once every voice is in, since the noise level follows the energy of the whole mix, gain
    // included: 6 dB brings the noise to about a quarter of it.
    addNoise(c, mix);

    Audio audio(static_cast<std::size_t>(c.channels));
    for (std::size_t ch = 0; ch < audio.size(); ++ch)
    {
        // Unless panned, each channel copies the one mix; panned has two, so channels must not
        // exceed 2 there.
        const std::vector<double>& from = mix[panned ? ch : 0];
        audio[ch].assign(from.begin(), from.end());
    }
    return audio;
}

Fixture makeFixture(const RhythmCase& c)
{
    Score score = compose(c);
    Audio audio = render(c, score.events);
    return {std::move(audio), std::move(score.truth)};
}
} // namespace rhythm
