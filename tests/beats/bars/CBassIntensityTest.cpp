#include "beats/bars/CBassIntensity.h"
#include "beats/bars/SegmentFeatureSizes.h"
#include "beats/base/StatusCodes.h"
#include "beats/eq/CParametricEqIf.h"
#include "dsp/memory/DestroyingPtr.h"
#include "dsp/signal/MonoMix.h"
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
            EXPECT_NEAR(out[k - 1], expected, 0.01 * expected + kResidue)
                << "onset " << onsets[k] << " piece " << piece;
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

// One run of the bit-exact table: the audio, at a level, is fed from the
// range start in calls of piece frames, fed frames in all (past the range end
// when longer).
struct ExactCase
{
    int rate;
    int channels;
    float level;
    int start;
    int length;
    int fed;
    int piece;
};

// A 55 Hz tone under a slow swell in noise, different in every channel, cut
// by silences of 0.3 s: the moving sum then holds only the rounding residue
// of what left the window, and a quiet level takes the equaliser's noise.
std::vector<std::vector<float>> gatedSwell(int rate, int channels, float level, int length)
{
    std::vector<std::vector<float>> audio(channels, std::vector<float>(length, 0.0f));
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-0.2, 0.2);
    const int gate = 3 * rate / 10;
    for (int c = 0; c < channels; ++c)
    {
        for (int n = 0; n < length; ++n)
        {
            const double t = static_cast<double>(n) / rate;
            const double x = (0.5 + 0.5 * std::sin(2.0 * t + c)) * std::sin(2.0 * std::numbers::pi * 55.0 * t) + u(rng);
            if ((n / gate) % 2 == 0)
                audio[c][n] = static_cast<float>(level * x);
        }
    }
    return audio;
}

// The measure written plainly, in the operations of its definition: every
// call is mixed and filtered by an equaliser of its own in pieces of 32768
// frames; the filtered range, continued by its mirror images at both ends,
// goes through a moving sum of squares in double whose first half window is
// summed and doubled, then loses one square and gains one per sample; an
// onset's value is taken when its window is complete.
std::vector<float> measureAsWritten(const ExactCase& c, const std::vector<std::vector<float>>& audio,
                                    const std::vector<int>& onsets, int firstOnset)
{
    CParametricEqIf* raw = nullptr;
    EXPECT_EQ(CParametricEqIf::createInstance(raw, static_cast<float>(c.rate), 1), CParametricEqIf::kSuccess);
    const DestroyingPtr<CParametricEqIf, CParametricEqIf::destroyInstance> eq(raw);
    eq->setFilterType(CParametricEqIf::kLowPass);
    eq->setParam(CParametricEqIf::kQ, 0.70710677f);
    eq->setParam(CParametricEqIf::kFrequency, 100.0f);
    std::vector<float> y(c.fed);
    std::vector<const float*> channels(c.channels);
    for (int ch = 0; ch < c.channels; ++ch)
        channels[ch] = audio[ch].data() + c.start;
    for (int call = 0; call < c.fed; call += c.piece)
    {
        const int callEnd = std::min(call + c.piece, c.fed);
        for (int chunk = call; chunk < callEnd; chunk += 32768)
        {
            const int n = std::min(32768, callEnd - chunk);
            float* mono = y.data() + chunk;
            mixToMono(mono, channels.data(), c.channels, chunk, n);
            eq->process(&mono, &mono, n);
        }
    }

    const int window = getBassWindowLength(c.rate, 0.08f);
    const int h = window / 2;
    auto at = [&](long long p) {
        if (p < 0)
            p = -p - 1;
        if (p >= c.length)
            p = 2LL * c.length - 1 - p;
        return static_cast<double>(y[p]);
    };
    std::vector<float> out(onsets.size() - firstOnset, kSentinel);
    double sum = 0.0;
    for (int p = 0; p < h; ++p)
        sum += at(p) * at(p);
    sum *= 2.0;
    int next = firstOnset;
    for (long long s = 1; s <= c.fed - h; ++s)
    {
        sum -= at(s - h - 1) * at(s - h - 1);
        sum += at(s + h - 1) * at(s + h - 1);
        while (next < static_cast<int>(onsets.size()) && onsets[next] - c.start < c.length &&
               s >= onsets[next] - c.start + h)
        {
            out[next - firstOnset] = sum > 1e-35 ? static_cast<float>(std::sqrt(std::fabs(sum / window))) : 0.0f;
            ++next;
        }
    }
    return out;
}

// Rates, channel counts and pieces of one sample, a few, a block and more
// than the 32768 frames the measure works in; onsets before the range,
// repeated, in its last window and past its end.
TEST(BassIntensity, ValuesAreTheMovingSumOfTheFilteredMixBitForBit)
{
    const ExactCase cases[] = {
        {44100, 1, 1.0f, 0, 100000, 100000, 1024},    {44100, 2, 1.0f, 500, 90000, 90000, 40000},
        {44100, 3, 1.0f, 300, 30000, 30000, 1},       {11025, 1, 1.0f, 1000, 25000, 25000, 7},
        {48000, 1, 1.0f, 0, 60000, 90000, 1000},      {22050, 2, 1e-18f, 0, 70000, 70000, 70000},
        {44100, 1, 1e-18f, 0, 100000, 100000, 50000}, {96000, 1, 1.0f, 2000, 100000, 100000, 333},
    };
    for (const ExactCase& c : cases)
    {
        const std::vector<std::vector<float>> audio = gatedSwell(c.rate, c.channels, c.level, c.start + c.fed);
        std::mt19937 rng(static_cast<unsigned>(c.rate + c.piece));
        std::uniform_int_distribution<int> position(std::max(0, c.start - 3000), c.start + c.length + 3000);
        std::vector<int> onsets(60);
        for (int& onset : onsets)
            onset = position(rng);
        onsets.push_back(onsets[10]);
        onsets.push_back(c.start + c.length - 1);
        std::sort(onsets.begin(), onsets.end());
        const int firstOnset =
            static_cast<int>(std::count_if(onsets.begin(), onsets.end(), [&](int p) { return p <= c.start; }));

        CBassIntensity* p = nullptr;
        ASSERT_EQ(CBassIntensity::createInstance(p, c.rate, c.channels, 100.0f, 0.08f), kBeatSuccess);
        const std::unique_ptr<CBassIntensity> bass(p);
        std::vector<float> out(onsets.size() - firstOnset, kSentinel);
        ASSERT_EQ(bass->setOutput(onsets.data(), static_cast<int>(onsets.size()), out.data()), kBeatSuccess);
        ASSERT_EQ(bass->setRange(c.length, c.start, firstOnset), kBeatSuccess);
        std::vector<float*> channels(c.channels);
        for (int done = 0; done < c.fed; done += c.piece)
        {
            for (int ch = 0; ch < c.channels; ++ch)
                channels[ch] = const_cast<float*>(audio[ch].data()) + c.start + done;
            ASSERT_EQ(bass->process(channels.data(), std::min(c.piece, c.fed - done)), kBeatSuccess);
        }
        const std::vector<float> expected = measureAsWritten(c, audio, onsets, firstOnset);
        EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](float v) { return v > 0.0f; }), 20);
        EXPECT_EQ(out, expected) << c.rate << " Hz, " << c.channels << " channels, pieces of " << c.piece;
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
