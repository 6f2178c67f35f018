#include "ResampleStreams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>

namespace
{
// Output frame j lies at input time j x (1 / factor), with the reciprocal in
// single precision; the sum is exact in double precision.
double outputTime(std::size_t j, float inRate, float outRate)
{
    return static_cast<double>(j) * static_cast<double>(1.0f / (outRate / inRate));
}

// The outputs of the first 20 input frames see the silence before the tone
// starts.
std::size_t firstSettled(float inRate, float outRate)
{
    return static_cast<std::size_t>(20.0 * std::max(1.0, static_cast<double>(outRate) / inRate));
}

std::vector<float> resampledTone(double frequency, float inRate, float outRate, double amplitude = 1.0)
{
    const int frames = static_cast<int>(inRate) * 2;
    OwnedResampler<float> resampler(16, 16384, 1);
    return resampleInBlocks(resampler.instance, sine(frames, frequency, inRate, amplitude), 1, inRate, outRate,
                            uniformBlocks(frames, 1024))
        .samples;
}

double largestErrorFromScaledTone(const std::vector<float>& out, double frequency, float inRate, float outRate,
                                  double scale)
{
    double largest = 0.0;
    for (std::size_t j = firstSettled(inRate, outRate); j < out.size(); ++j)
    {
        const double expected =
            scale * std::sin(2.0 * std::numbers::pi * frequency * outputTime(j, inRate, outRate) / inRate);
        largest = std::max(largest, std::fabs(out[j] - expected));
    }
    return largest;
}

// Level of a unit tone resampled to a lower rate relative to 0.99 times it,
// in dB.
double levelInDb(const std::vector<float>& out)
{
    const std::size_t first = firstSettled(1.0f, 1.0f);
    double energy = 0.0;
    for (std::size_t j = first; j < out.size(); ++j)
        energy += static_cast<double>(out[j]) * out[j];
    const double rms = std::sqrt(energy / static_cast<double>(out.size() - first));
    return 20.0 * std::log10(rms / (0.99 / std::sqrt(2.0)));
}
} // namespace

struct Tone
{
    float inRate;
    float outRate;
    double frequency;
};

class ResamplePassband : public testing::TestWithParam<Tone>
{
};

TEST_P(ResamplePassband, ATonePassesAs099TimesItselfAtTheOutputTimes)
{
    // Down-sampling scales the gain by the ratio and the stretched filter
    // sums to 1 / ratio, so every direction passes 0.99 times the input.
    const Tone t = GetParam();
    const auto out = resampledTone(t.frequency, t.inRate, t.outRate);
    ASSERT_GT(out.size(), 5000u);
    EXPECT_LT(largestErrorFromScaledTone(out, t.frequency, t.inRate, t.outRate, 0.99), 2.5e-4);
}

INSTANTIATE_TEST_SUITE_P(BelowTheBandEdge, ResamplePassband,
                         testing::Values(Tone{44100.0f, 5512.0f, 100.0}, Tone{44100.0f, 5512.0f, 440.0},
                                         Tone{44100.0f, 5512.0f, 1000.0}, Tone{44100.0f, 5512.0f, 2000.0},
                                         Tone{48000.0f, 5512.0f, 100.0}, Tone{48000.0f, 5512.0f, 1000.0},
                                         Tone{48000.0f, 5512.0f, 2000.0}, Tone{44100.0f, 44100.0f, 1000.0},
                                         Tone{44100.0f, 44100.0f, 15000.0}, Tone{5512.0f, 44100.0f, 1000.0}),
                         [](const testing::TestParamInfo<Tone>& info) {
                             return rateName(info.param.inRate, info.param.outRate) + "at" +
                                    std::to_string(static_cast<int>(info.param.frequency));
                         });

struct Band
{
    float inRate;
    double frequency;
    double lowestDb;
    double highestDb;
};

class ResampleStopband : public testing::TestWithParam<Band>
{
};

TEST_P(ResampleStopband, TonesNearAndAboveTheNewNyquistAreAttenuated)
{
    // The filter's edge sits at 0.9125 of the new Nyquist frequency (2515 Hz
    // for 5512 Hz): half amplitude there, full rejection from about 2.8 kHz.
    const Band b = GetParam();
    const double level = levelInDb(resampledTone(b.frequency, b.inRate, 5512.0f));
    EXPECT_GE(level, b.lowestDb) << b.frequency;
    EXPECT_LE(level, b.highestDb) << b.frequency;
}

INSTANTIATE_TEST_SUITE_P(To5512, ResampleStopband,
                         testing::Values(Band{44100.0f, 2100.0, -0.1, 0.0}, Band{44100.0f, 2500.0, -6.0, -5.0},
                                         Band{48000.0f, 2500.0, -6.0, -5.0}, Band{44100.0f, 3000.0, -200.0, -80.0},
                                         Band{48000.0f, 3000.0, -200.0, -80.0}, Band{44100.0f, 3500.0, -200.0, -90.0},
                                         Band{44100.0f, 4000.0, -200.0, -100.0}, Band{48000.0f, 4000.0, -200.0, -100.0},
                                         Band{44100.0f, 8000.0, -200.0, -100.0},
                                         Band{48000.0f, 15000.0, -200.0, -100.0}),
                         [](const testing::TestParamInfo<Band>& info) {
                             return rateName(info.param.inRate, 5512.0f) + "at" +
                                    std::to_string(static_cast<int>(info.param.frequency));
                         });

TEST(Resample16Bit, ATonePassesAs099TimesItselfWithinAFewSteps)
{
    const int frames = 44100 * 2;
    const auto tone = sine(frames, 1000.0, 44100.0, 16000.0);
    std::vector<std::int16_t> in(tone.begin(), tone.end());
    OwnedResampler<std::int16_t> resampler(16, 16384, 1);
    const auto out =
        resampleInBlocks(resampler.instance, in, 1, 44100.0f, 5512.0f, uniformBlocks(frames, 1024)).samples;
    ASSERT_GT(out.size(), 5000u);
    const std::vector<float> asFloat(out.begin(), out.end());
    EXPECT_LT(largestErrorFromScaledTone(asFloat, 1000.0, 44100.0f, 5512.0f, 0.99 * 16000.0), 8.0);
}

TEST(Resample16Bit, OvershootBeyondThe16BitRangeSaturates)
{
    // A full-scale square wave rings past full scale after each edge; those
    // outputs must stick at the limits, not wrap to the other sign. Elsewhere
    // the 16-bit stream follows the float one.
    const int frames = 8192;
    std::vector<std::int16_t> in(frames);
    std::vector<float> inFloat(frames);
    for (int i = 0; i < frames; ++i)
    {
        in[static_cast<std::size_t>(i)] = (i / 200) % 2 == 0 ? 32767 : -32768;
        inFloat[static_cast<std::size_t>(i)] = in[static_cast<std::size_t>(i)];
    }
    const auto blocks = uniformBlocks(frames, 1024);
    OwnedResampler<std::int16_t> ints(16, 16384, 1);
    OwnedResampler<float> floats(16, 16384, 1);
    const auto out = resampleInBlocks(ints.instance, in, 1, 44100.0f, 44100.0f, blocks).samples;
    const auto reference = resampleInBlocks(floats.instance, inFloat, 1, 44100.0f, 44100.0f, blocks).samples;
    ASSERT_EQ(out.size(), reference.size());
    int saturated = 0;
    for (std::size_t j = 0; j < out.size(); ++j)
    {
        const double expected = std::clamp<double>(reference[j], -32768.0, 32767.0);
        EXPECT_NEAR(out[j], expected, 8.0) << j;
        saturated += reference[j] > 32767.0f || reference[j] < -32768.0f;
    }
    EXPECT_GT(saturated, 20);
}
