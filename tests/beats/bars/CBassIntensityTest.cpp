#include "beats/bars/CBassIntensity.h"
#include "beats/trackers/StatusCodes.h"
#include "tests/beats/bars/BiquadReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace cBassIntensityTest
{
namespace
{
constexpr int kRate = 44100;
constexpr int kWindow = 3528; // 80 ms
constexpr float kSentinel = -1.0f;
// The moving sum keeps a rounding residue of the loud samples that left the
// window, about 1e-13 of a sum near 400: an RMS of a few 1e-9 in silence.
constexpr double kResidue = 1e-7;

std::unique_ptr<CBassIntensity> makeBass(int channels = 1)
{
    CBassIntensity* p = nullptr;
    EXPECT_EQ(CBassIntensity::createInstance(p, kRate, channels, 100.0f, 0.08f), kBeatSuccess);
    return std::unique_ptr<CBassIntensity>(p);
}

// 300 ms bursts of 50 Hz and 1 kHz, the same amplitude, with silence between.
std::vector<float> bursts(int length)
{
    struct Burst
    {
        int start;
        double frequency;
    };
    const Burst list[] = {{8820, 50.0}, {44100, 1000.0}, {70560, 50.0}, {97020, 1000.0}};
    std::vector<float> x(length, 0.0f);
    for (const Burst& b : list)
    {
        for (int n = 0; n < 13230 && b.start + n < length; ++n)
            x[b.start + n] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * b.frequency * n / kRate));
    }
    return x;
}

// The same low-pass as the measure, run in double from the range start.
std::vector<double> lowPass(const std::vector<float>& x, int start, int length)
{
    const biquad::Coefficients c =
        biquad::equaliserCoefficients(1, static_cast<float>(kRate), 100.0f, 0.70710677f, 0.0f);
    std::vector<double> y(length);
    double s1 = 0.0;
    double s2 = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double in = x[start + n];
        const double out = c.b0 * in + s1;
        s1 = c.b1 * in - c.a1 * out + s2;
        s2 = c.b2 * in - c.a2 * out;
        y[n] = out;
    }
    return y;
}

double rms(const std::vector<double>& y, int first)
{
    double sum = 0.0;
    for (int n = first; n < first + kWindow; ++n)
        sum += y[n] * y[n];
    return std::sqrt(sum / kWindow);
}

void feed(CBassIntensity& bass, const std::vector<float>& x, int start, int length, int piece)
{
    for (int done = 0; done < length; done += piece)
    {
        float* p = const_cast<float*>(x.data()) + start + done;
        ASSERT_EQ(bass.process(&p, std::min(piece, length - done)), kBeatSuccess);
    }
}

TEST(BassIntensity, ValueOfAnOnsetIsTheRmsOfTheLowPassedWindowAfterIt)
{
    const std::vector<float> x = bursts(130000);
    const int start = 500;
    const int length = 120000;
    // Onsets at burst starts, inside bursts and in silence; the one before
    // the range start is not the range's.
    const std::vector<int> onsets = {100, 1000, 8820, 15000, 30000, 44100, 50000, 70560, 97020, 100000, 115000};
    const std::vector<double> reference = lowPass(x, start, length);

    for (int piece : {1, 1000, 40000})
    {
        auto bass = makeBass();
        std::vector<float> out(onsets.size(), kSentinel);
        ASSERT_EQ(bass->setOutput(onsets.data(), static_cast<int>(onsets.size()), out.data()), kBeatSuccess);
        ASSERT_EQ(bass->setRange(length, start, 1), kBeatSuccess);
        feed(*bass, x, start, length, piece);
        for (std::size_t k = 1; k < onsets.size(); ++k)
        {
            const int offset = onsets[k] - start;
            if (offset + kWindow > length)
            {
                EXPECT_EQ(out[k - 1], kSentinel) << "the window of onset " << onsets[k] << " is not complete";
                continue;
            }
            const double expected = rms(reference, offset);
            EXPECT_NEAR(out[k - 1], expected, 0.01 * expected + kResidue) << "onset " << onsets[k] << " piece " << piece;
        }
        EXPECT_EQ(out.back(), kSentinel); // no onset beyond the range's
    }
}

// 20 ms into each burst, once the filter has settled.
TEST(BassIntensity, HighBurstLiesAbout40DbBelowLowBurst)
{
    const std::vector<float> x = bursts(130000);
    const std::vector<int> onsets = {8820 + 882, 44100 + 882};
    auto bass = makeBass();
    std::vector<float> out(2, kSentinel);
    bass->setOutput(onsets.data(), 2, out.data());
    bass->setRange(120000, 0, 0);
    feed(*bass, x, 0, 120000, 1024);
    EXPECT_NEAR(20.0 * std::log10(out[1] / out[0]), -40.0, 1.5);
}

TEST(BassIntensity, OnsetsOnOneSampleAllReceiveTheValue)
{
    const std::vector<float> x = bursts(60000);
    const std::vector<int> onsets = {8820, 8820, 8820, 20000, 20000};
    auto bass = makeBass();
    std::vector<float> out(onsets.size(), kSentinel);
    bass->setOutput(onsets.data(), static_cast<int>(onsets.size()), out.data());
    bass->setRange(50000, 0, 0);
    feed(*bass, x, 0, 50000, 700);
    EXPECT_GT(out[0], 0.1f);
    EXPECT_EQ(out[1], out[0]);
    EXPECT_EQ(out[2], out[0]);
    EXPECT_GT(out[3], 0.1f);
    EXPECT_EQ(out[4], out[3]);
}

// Input past the range end is ignored: the range's last samples enter the
// window again in reverse order. The ring is read only inside itself, even
// when far more input arrives than the range holds.
TEST(BassIntensity, WindowIsMirroredAtTheRangeEnd)
{
    const std::vector<float> x = bursts(130000);
    const int length = 71000; // ends inside the second 50 Hz burst
    std::vector<float> loud(4 * length);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (float& v : loud)
        v = u(rng);
    std::copy_n(x.begin(), length, loud.begin());

    const std::vector<int> onsets = {0, 1, 70560 - kWindow, length - 2000, length - 1};
    auto bass = makeBass();
    std::vector<float> out(onsets.size(), kSentinel);
    bass->setOutput(onsets.data(), static_cast<int>(onsets.size()), out.data());
    bass->setRange(length, 0, 0);
    feed(*bass, loud, 0, static_cast<int>(loud.size()), 4096);

    std::vector<double> mirrored = lowPass(x, 0, length);
    for (int k = 0; k < kWindow; ++k)
        mirrored.push_back(mirrored[length - 1 - k]);
    for (std::size_t k = 0; k < onsets.size(); ++k)
    {
        const double expected = rms(mirrored, onsets[k]);
        EXPECT_NEAR(out[k], expected, 0.01 * expected + kResidue) << "onset " << onsets[k];
    }
}

TEST(BassIntensity, ArgumentsAreChecked)
{
    CBassIntensity* p = nullptr;
    EXPECT_EQ(CBassIntensity::createInstance(p, 8000, 1, 100.0f, 0.08f), kBeatSampleRateTooLow);
    EXPECT_EQ(CBassIntensity::createInstance(p, kRate, 0, 100.0f, 0.08f), kBeatInvalidChannelCount);
    EXPECT_EQ(CBassIntensity::createInstance(p, kRate, 1, 5.0f, 0.08f), kBeatInvalidArgument);
    EXPECT_EQ(CBassIntensity::createInstance(p, kRate, 1, 100.0f, 0.0f), kBeatInvalidArgument);
    EXPECT_EQ(p, nullptr);

    auto bass = makeBass();
    const int onsets[] = {10};
    float out[1];
    EXPECT_EQ(bass->setOutput(nullptr, 1, out), kBeatInvalidArgument);
    EXPECT_EQ(bass->setOutput(onsets, 1, nullptr), kBeatInvalidArgument);
    EXPECT_EQ(bass->setOutput(onsets, -1, out), kBeatInvalidArgument);
    EXPECT_EQ(bass->setRange(-1, 0, 0), kBeatInvalidArgument);
    EXPECT_EQ(bass->setRange(100, -1, 0), kBeatInvalidArgument);
    std::vector<float> x(10, 0.0f);
    float* channel = x.data();
    float* none = nullptr;
    EXPECT_EQ(bass->process(nullptr, 10), kBeatInvalidArgument);
    EXPECT_EQ(bass->process(&none, 10), kBeatInvalidArgument);
    EXPECT_EQ(bass->process(&channel, -1), kBeatInvalidArgument);
    EXPECT_EQ(bass->process(&channel, 0), kBeatSuccess);
}

TEST(BassIntensity, ChannelsAreMixedToTheirMean)
{
    const std::vector<float> x = bursts(30000);
    std::vector<float> twice(x.size());
    std::transform(x.begin(), x.end(), twice.begin(), [](float v) { return 2.0f * v; });
    const std::vector<float> silent(x.size(), 0.0f);
    const std::vector<int> onsets = {8820, 12000};

    auto mono = makeBass();
    std::vector<float> expected(2, kSentinel);
    mono->setOutput(onsets.data(), 2, expected.data());
    mono->setRange(30000, 0, 0);
    feed(*mono, x, 0, 30000, 30000);

    auto stereo = makeBass(2);
    std::vector<float> out(2, kSentinel);
    stereo->setOutput(onsets.data(), 2, out.data());
    stereo->setRange(30000, 0, 0);
    float* channels[] = {twice.data(), const_cast<float*>(silent.data())};
    ASSERT_EQ(stereo->process(channels, 30000), kBeatSuccess);
    EXPECT_EQ(out, expected);
    EXPECT_GT(out[0], 0.1f);
}
} // namespace
} // namespace cBassIntensityTest
