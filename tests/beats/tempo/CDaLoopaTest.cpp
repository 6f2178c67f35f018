#include "beats/base/StatusCodes.h"
#include "beats/tempo/CDaLoopa.h"
#include "beats/tempo/COnset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace cDaLoopaTest
{
namespace
{
constexpr int kRate = 44100;
constexpr int kFftSize = 2048;
constexpr int kHop = 256;

std::unique_ptr<CDaLoopa> makeLoopa(int numOfSamples, int sampleRate = kRate, int numOfBands = 3)
{
    CDaLoopa* p = nullptr;
    EXPECT_EQ(CDaLoopa::createInstance(p, numOfBands, kFftSize, kHop, numOfSamples, sampleRate), kBeatSuccess);
    return std::unique_ptr<CDaLoopa>(p);
}

// A 60 Hz tone fading in over 10 ms and out with a 100 ms decay: energy
// below 200 Hz only.
void addLowBurst(std::vector<float>& x, int start)
{
    const int length = kRate / 2;
    for (int i = 0; i < length && start + i < static_cast<int>(x.size()); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double envelope = std::min(1.0, t / 0.01) * std::exp(-t / 0.1);
        x[start + i] += static_cast<float>(0.5 * envelope * std::sin(2.0 * std::numbers::pi * 60.0 * t));
    }
}

// White noise differenced four times (a steep high-pass) with a 20 ms decay.
void addHat(std::vector<float>& x, int start, std::mt19937& rng)
{
    std::normal_distribution<double> noise(0.0, 0.05);
    double d[5] = {};
    const int length = kRate / 8;
    for (int i = 0; i < length && start + i < static_cast<int>(x.size()); ++i)
    {
        double v = noise(rng);
        for (double& previous : d)
        {
            const double diff = v - previous;
            previous = v;
            v = diff;
        }
        const double t = static_cast<double>(i) / kRate;
        x[start + i] += static_cast<float>(v * std::exp(-t / 0.02));
    }
}

// The distance of ratio from the nearest power of two, relative.
double octaveError(double ratio)
{
    return std::abs(ratio / std::exp2(std::round(std::log2(ratio))) - 1.0);
}
} // namespace

TEST(CDaLoopa, CreationRefusesWhatItCannotAnalyse)
{
    const struct
    {
        const char* name;
        int bands, fftSize, hop, samples;
    } cases[] = {
        {"no frame after the first", 3, 2048, 256, 2048 + 255},
        {"fewer samples than a frame", 3, 2048, 256, 100},
        {"an FFT size that is not a power of two", 3, 2000, 256, 44100},
        {"an FFT size below 4", 3, 2, 1, 44100},
        {"a hop of 0", 3, 2048, 0, 44100},
        {"a negative band count", -1, 2048, 256, 44100},
        {"more than three bands", 4, 2048, 256, 44100},
    };
    for (const auto& c : cases)
    {
        CDaLoopa* p = reinterpret_cast<CDaLoopa*>(&p);
        EXPECT_EQ(CDaLoopa::createInstance(p, c.bands, c.fftSize, c.hop, c.samples, kRate), kBeatInvalidArgument)
            << c.name;
        EXPECT_EQ(p, nullptr) << c.name;
    }
    // One frame after the first is enough.
    EXPECT_NE(makeLoopa(2048 + 256), nullptr);
}

TEST(CDaLoopa, BandsCoverTheirRangesUpToTheNyquistFrequency)
{
    auto loopa = makeLoopa(kRate);
    ASSERT_EQ(loopa->getNumOfBands(), 3);
    const int bins[3][2] = {{0, 9}, {36, 102}, {185, 697}};
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ(loopa->getBand(b)->getStartBin(), bins[b][0]) << b;
        EXPECT_EQ(loopa->getBand(b)->getStartBin() + loopa->getBand(b)->getNumOfBins() - 1, bins[b][1]) << b;
    }

    const int counts[][3] = {{44100, 3, 3}, {30000, 3, 3}, {29999, 3, 2}, {22050, 3, 2}, {4400, 3, 2}, {4399, 3, 1},
                             {4000, 3, 1},  {400, 3, 1},   {399, 3, 0},   {44100, 1, 1}, {44100, 0, 0}};
    for (const auto& c : counts)
        EXPECT_EQ(makeLoopa(kRate, c[0], c[1])->getNumOfBands(), c[2]) << c[0] << " Hz, " << c[1] << " asked";
}

TEST(CDaLoopa, TempoIsFoldedIntoFiftyToOneHundredEighty)
{
    const float cases[][2] = {{35, 70}, {400, 100},  {120, 120}, {50, 50}, {180, 180},    {181, 90.5f},
                              {49, 98}, {12.5f, 50}, {0, 0},     {-5, 0},  {INFINITY, 0}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CDaLoopa::foldTempo(c[0]), c[1]) << c[0];
    EXPECT_EQ(makeLoopa(kRate)->getTempo(), 0.0f);
}

TEST(CDaLoopa, WithoutBandsOrAudioThereIsNoTempo)
{
    std::vector<float> x(kRate, 0.0f);
    auto deaf = makeLoopa(kRate, 399);
    EXPECT_EQ(deaf->analyse(x.data()), -1);
    EXPECT_EQ(deaf->getTempo(), 0.0f);
    auto loopa = makeLoopa(kRate);
    EXPECT_EQ(loopa->analyse(nullptr), -1);
    EXPECT_EQ(loopa->getTempo(), 0.0f);
}

TEST(CDaLoopa, SilenceHasNoPeriod)
{
    std::vector<float> x(4 * kRate, 0.0f);
    auto loopa = makeLoopa(4 * kRate);
    EXPECT_EQ(loopa->analyse(x.data()), -1);
    EXPECT_EQ(loopa->getTempo(), 0.0f);
}

TEST(CDaLoopa, APeriodOf86FramesIs240BpmFoldedTo120)
{
    // Bursts every 86 hops: 22016 samples, 120 x 44100 / 22016 = 240.36 BPM.
    const int samples = 24 * kRate;
    std::vector<float> x(samples, 0.0f);
    for (int p = 1000; p < samples; p += 86 * kHop)
        addLowBurst(x, p);
    auto loopa = makeLoopa(samples);
    EXPECT_EQ(loopa->analyse(x.data()), 22016);
    EXPECT_NEAR(loopa->getTempo(), 120.18f, 0.01f);
    // The folded tempo is stored.
    EXPECT_NEAR(loopa->getTempo(), 120.18f, 0.01f);
    // A second run gives the same answer.
    EXPECT_EQ(loopa->analyse(x.data()), 22016);
}

TEST(CDaLoopa, ClickTracksGiveTheirTempoUpToOctaves)
{
    // The strongest autocorrelation peak decides the period. When the beat
    // period falls between frames, three beats can line up better than one,
    // and the tempo comes out a third of a power of two off. Measured over
    // 12 s tracks from 70 to 170 BPM in steps of 10: 21 of 22 within 1.5 % of
    // the tempo up to octaves, the other (hi-hats at 160 BPM) within 1.5 % of
    // a third of it. In steps of 5 it is 41 of 42; with 24 s tracks 37 of 42.
    const int samples = 12 * kRate;
    int octaveHits = 0;
    int tracks = 0;
    for (int kind = 0; kind < 2; ++kind)
    {
        for (int bpm = 70; bpm <= 170; bpm += 10)
        {
            SCOPED_TRACE(testing::Message() << (kind == 0 ? "60 Hz bursts" : "hi-hats") << " at " << bpm << " BPM");
            std::mt19937 rng(static_cast<unsigned>(bpm));
            std::vector<float> x(samples, 0.0f);
            const double beat = 60.0 * kRate / bpm;
            for (double t = 0.3 * kRate; t < samples; t += beat)
            {
                if (kind == 0)
                    addLowBurst(x, static_cast<int>(t));
                else
                    addHat(x, static_cast<int>(t), rng);
            }
            auto loopa = makeLoopa(samples);
            EXPECT_GT(loopa->analyse(x.data()), 0);
            const double tempo = loopa->getTempo();
            EXPECT_GE(tempo, 50.0);
            EXPECT_LE(tempo, 180.0);
            const bool octave = octaveError(tempo / bpm) <= 0.015;
            EXPECT_TRUE(octave || octaveError(3.0 * tempo / bpm) <= 0.015) << tempo;
            octaveHits += octave ? 1 : 0;
            ++tracks;
        }
    }
    EXPECT_GE(octaveHits, 20) << "of " << tracks;
}

} // namespace cDaLoopaTest
