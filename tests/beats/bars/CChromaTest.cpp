#include "beats/bars/CChroma.h"
#include "beats/bars/SegmentFeatureSizes.h"
#include "beats/base/StatusCodes.h"
#include "dsp/fft/FftPtr.h"
#include "dsp/vectorops/VectorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace cChromaTest
{
namespace
{
using Chroma = std::array<float, 12>;
constexpr int kA = 9;
constexpr int kASharp = 10;

std::unique_ptr<CChroma> makeChroma(int sampleRate, int channels = 1)
{
    CChroma* p = nullptr;
    EXPECT_EQ(CChroma::createInstance(p, sampleRate, channels), kBeatSuccess);
    return std::unique_ptr<CChroma>(p);
}

std::vector<float> tone(double frequency, int sampleRate, int length)
{
    std::vector<float> x(length);
    for (int n = 0; n < length; ++n)
        x[n] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * frequency * n / sampleRate));
    return x;
}

// Feeds x in pieces of at most piece frames.
void feed(CChroma& chroma, const std::vector<float>& x, int piece)
{
    for (std::size_t start = 0; start < x.size(); start += piece)
    {
        float* p = const_cast<float*>(x.data()) + start;
        const int n = static_cast<int>(std::min<std::size_t>(piece, x.size() - start));
        ASSERT_EQ(chroma.process(&p, n), kBeatSuccess);
    }
}

Chroma take(CChroma& chroma)
{
    Chroma c;
    c.fill(-1.0f);
    EXPECT_EQ(chroma.getChroma(c.data()), kBeatSuccess);
    return c;
}

// The phase test as its formula reads, in single precision, for a phase
// advance that needs no wrapping around the bin's own advance w.
bool phaseTestAsWritten(float advance, int bin, int rate, int fftSize, int hop)
{
    const float twoPi = 6.2831855f;
    const float w = twoPi * static_cast<float>(hop) * static_cast<float>(bin) / static_cast<float>(fftSize);
    const float frequency = ((advance - w) + w) * static_cast<float>(rate) / (twoPi * static_cast<float>(hop));
    const float halfRate = static_cast<float>(rate / 2);
    const float spacings = static_cast<float>(fftSize / 2 - 1);
    const float tolerance = halfRate * 0.5f / spacings;
    return std::fabs(frequency - static_cast<float>(bin) * halfRate / spacings) <= tolerance;
}

TEST(SegmentFeatureSizes, FramesHopsWindowsAndRingsByRate)
{
    const struct
    {
        int rate;
        int fftSize;
        int hop;
        int chromaRing;
        int bassWindow;
        int bassRing;
    } table[] = {
        {11025, 1024, 256, 8192, 882, 1024},         {22050, 2048, 512, 8192, 1764, 2048},
        {44100, 4096, 1024, 8192, 3528, 4096},       {48000, 4096, 1115, 8192, 3840, 4096},
        {96000, 8192, 2229, 16384, 7680, 8192},      {352800, 32768, 8192, 65536, 28224, 32768},
        {396900, 65536, 9216, 131072, 31752, 32768},
    };
    for (const auto& row : table)
    {
        const int n = getChromaFftSize(row.rate);
        EXPECT_EQ(n, row.fftSize) << row.rate;
        EXPECT_EQ(getChromaHopSize(row.rate), row.hop) << row.rate;
        EXPECT_EQ(getChromaRingSize(n), row.chromaRing) << row.rate;
        const int window = getBassWindowLength(row.rate, 0.08f);
        EXPECT_EQ(window, row.bassWindow) << row.rate;
        EXPECT_EQ(getBassRingSize(window), row.bassRing) << row.rate;
    }
}

TEST(Chroma, CreationRefusesLowRatesAndNoChannels)
{
    CChroma* p = nullptr;
    EXPECT_EQ(CChroma::createInstance(p, 11024, 1), kBeatSampleRateTooLow);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CChroma::createInstance(p, 44100, 0), kBeatInvalidChannelCount);
    EXPECT_EQ(p, nullptr);
}

TEST(Chroma, NullArgumentsAreRefused)
{
    auto chroma = makeChroma(44100);
    std::vector<float> x(100, 0.0f);
    float* p = x.data();
    float* none = nullptr;
    EXPECT_EQ(chroma->process(nullptr, 100), kBeatInvalidArgument);
    EXPECT_EQ(chroma->process(&none, 100), kBeatInvalidArgument);
    EXPECT_EQ(chroma->process(&p, -1), kBeatInvalidArgument);
    EXPECT_EQ(chroma->process(&p, 0), kBeatSuccess);
    EXPECT_EQ(chroma->getChroma(nullptr), kBeatInvalidArgument);
}

// The class limits sit one bin low, so a 440 Hz tone's peak bin belongs to A
// and to A# alike.
TEST(Chroma, ToneAt440HzLightsAAndASharp)
{
    for (int rate : {11025, 22050, 44100, 48000, 96000})
    {
        auto chroma = makeChroma(rate);
        feed(*chroma, tone(440.0, rate, rate), 1024);
        const Chroma c = take(*chroma);
        EXPECT_EQ(c[kA], 1.0f) << rate;
        EXPECT_EQ(c[kASharp], 1.0f) << rate;
        for (int k = 0; k < 12; ++k)
        {
            if (k != kA && k != kASharp)
            {
                EXPECT_LT(c[k], 0.01f) << rate << " class " << k;
            }
        }
    }
}

// No frame fits a segment shorter than N: its chroma is zero, and its
// samples begin the next segment.
TEST(Chroma, ShortSegmentGivesZerosAndKeepsItsSamples)
{
    const std::vector<float> x = tone(440.0, 44100, 5000);
    auto whole = makeChroma(44100);
    feed(*whole, x, 5000);
    const Chroma expected = take(*whole);
    ASSERT_EQ(expected[kA], 1.0f);

    auto split = makeChroma(44100);
    feed(*split, std::vector<float>(x.begin(), x.begin() + 3000), 3000);
    EXPECT_EQ(take(*split), Chroma{});
    feed(*split, std::vector<float>(x.begin() + 3000, x.end()), 2000);
    EXPECT_EQ(take(*split), expected);
    EXPECT_EQ(take(*split), Chroma{}); // a new segment starts empty
}

TEST(Chroma, PieceSizesDoNotChangeTheChroma)
{
    // A chord with a changing level, so that every frame differs.
    std::vector<float> x(3 * 44100);
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        const double t = static_cast<double>(n) / 44100.0;
        x[n] = static_cast<float>((0.3 + 0.2 * std::sin(3.0 * t)) * (std::sin(2 * std::numbers::pi * 261.63 * t) +
                                                                     std::sin(2 * std::numbers::pi * 329.63 * t) +
                                                                     std::sin(2 * std::numbers::pi * 392.0 * t)));
    }
    auto reference = makeChroma(44100);
    feed(*reference, x, static_cast<int>(x.size()));
    const Chroma expected = take(*reference);
    for (int piece : {1, 1024, 20000})
    {
        auto chroma = makeChroma(44100);
        feed(*chroma, x, piece);
        EXPECT_EQ(take(*chroma), expected) << piece;
    }
}

TEST(Chroma, ChannelsAreMixedToTheirMean)
{
    const std::vector<float> x = tone(523.25, 44100, 20000);
    std::vector<float> silent(x.size(), 0.0f);
    std::vector<float> twice(x.size());
    std::transform(x.begin(), x.end(), twice.begin(), [](float v) { return 2.0f * v; });

    auto mono = makeChroma(44100);
    feed(*mono, x, 20000);
    const Chroma expected = take(*mono);

    auto stereo = makeChroma(44100, 2);
    float* channels[] = {twice.data(), silent.data()};
    ASSERT_EQ(stereo->process(channels, 20000), kBeatSuccess);
    EXPECT_EQ(take(*stereo), expected);
}
// A peak passes the phase test only when its frequency, measured from the
// phase advance over one hop, lies within half a bin spacing of the bin's.
// Right at both edges of that tolerance, for every bin, the answer is the
// formula's own, bit for bit: products and quotients taken in another order
// or a wrap that moves a phase already in (-pi, pi] flip some of them.
TEST(Chroma, PhaseTestFollowsItsFormulaAtTheToleranceEdges)
{
    for (const int rate : {11025, 44100, 48000})
    {
        const int fftSize = getChromaFftSize(rate);
        const int hop = getChromaHopSize(rate);
        const double halfRate = rate / 2;
        const double spacing = halfRate / (fftSize / 2 - 1);
        int passed = 0;
        int failed = 0;
        for (int bin = 0; bin < fftSize / 2; ++bin)
        {
            for (const double side : {-0.5, 0.5})
            {
                const double edge = (bin + side) * spacing;
                const auto advance = static_cast<float>(edge * 2.0 * std::numbers::pi * hop / rate);
                float a = advance;
                for (int k = 0; k < 16; ++k)
                    a = std::nextafter(a, -1e9f);
                for (int k = 0; k < 32; ++k, a = std::nextafter(a, 1e9f))
                {
                    const bool expected = phaseTestAsWritten(a, bin, rate, fftSize, hop);
                    ASSERT_EQ(CChroma::isPhaseConsistent(a, 0.0f, bin, rate, fftSize, hop), expected)
                        << rate << " Hz, bin " << bin << ", advance " << a;
                    (expected ? passed : failed) += 1;
                }
            }
        }
        // Both answers occur at the edges.
        EXPECT_GT(passed, fftSize / 2) << rate;
        EXPECT_GT(failed, fftSize / 2) << rate;
    }
}

// The phase test with the advance wrapped around the bin's own through the
// library's remainder, as its formula reads.
bool phaseTestWrapped(float phase, float previous, int bin, int rate, int fftSize, int hop)
{
    const float pi = 3.14159265f;
    const float twoPi = 6.2831855f;
    const float w = twoPi * static_cast<float>(hop) * static_cast<float>(bin) / static_cast<float>(fftSize);
    float advance = phase - previous - w;
    if (!(advance > -pi && advance <= pi))
    {
        float wrapped = std::fmod(advance + pi, twoPi);
        if (wrapped <= 0.0f)
            wrapped += twoPi;
        advance = wrapped - pi;
    }
    const float frequency = (advance + w) * static_cast<float>(rate) / (twoPi * static_cast<float>(hop));
    const float halfRate = static_cast<float>(rate / 2);
    const float spacings = static_cast<float>(fftSize / 2 - 1);
    return std::fabs(frequency - static_cast<float>(bin) * halfRate / spacings) <= halfRate * 0.5f / spacings;
}

// Phases as a transform reports them, in (-pi, pi], whose advance lies at
// the edges of the tolerance only once wrapped around the bin's own: every
// answer is the formula's, bit for bit, whatever the previous phase.
TEST(Chroma, WrappedPhaseTestFollowsItsFormulaAtTheToleranceEdges)
{
    for (const int rate : {11025, 44100, 96000})
    {
        const int fftSize = getChromaFftSize(rate);
        const int hop = getChromaHopSize(rate);
        const double spacing = (rate / 2) / static_cast<double>(fftSize / 2 - 1);
        int passed = 0;
        int failed = 0;
        for (int bin = 1; bin < fftSize / 2; bin += 7)
        {
            for (const double side : {-0.5, 0.5})
            {
                for (const double previous : {0.0, 2.5, -3.0})
                {
                    const double advance = (bin + side) * spacing * 2.0 * std::numbers::pi * hop / rate;
                    const double phase = std::remainder(advance + previous, 2.0 * std::numbers::pi);
                    float a = static_cast<float>(phase);
                    for (int k = 0; k < 16; ++k)
                        a = std::nextafter(a, -1e9f);
                    for (int k = 0; k < 32; ++k, a = std::nextafter(a, 1e9f))
                    {
                        const auto p = static_cast<float>(previous);
                        const bool expected = phaseTestWrapped(a, p, bin, rate, fftSize, hop);
                        ASSERT_EQ(CChroma::isPhaseConsistent(a, p, bin, rate, fftSize, hop), expected)
                            << rate << " Hz, bin " << bin << ", phase " << a << ", previous " << p;
                        (expected ? passed : failed) += 1;
                    }
                }
            }
        }
        EXPECT_GT(passed, fftSize / 14) << rate;
        EXPECT_GT(failed, fftSize / 14) << rate;
    }
}

// The segment chroma written plainly, frame by frame and bin by bin: frames
// of N samples a hop apart through the same windowed transform, the last
// one zero-padded; the floor, peak and phase tests of every bin with each
// bin's phase taken alone, in this frame and in the last; the squared mean
// magnitudes folded onto the pitch classes.
class PlainChroma
{
public:
    explicit PlainChroma(int rate)
        : m_rate(rate), m_n(getChromaFftSize(rate)), m_hop(getChromaHopSize(rate)), m_spectrum(m_n), m_previous(m_n),
          m_magnitude(m_n / 2), m_accumulated(m_n / 2, 0.0f)
    {
        EXPECT_EQ(createTableFft(m_fft, m_n, 1, CorvfFFT_If::kWindowHann), kDspSuccess);
    }

    void add(const float* x, int n) { m_samples.insert(m_samples.end(), x, x + n); }

    Chroma take()
    {
        Chroma chroma{};
        const int size = static_cast<int>(m_samples.size());
        if (size < m_n)
            return chroma; // no frame yet: the samples stay
        int start = 0;
        for (; start + m_n <= size; start += m_hop)
            analyse(start, m_n);
        if (size > start)
            analyse(start, size - start);
        fold(chroma);
        m_samples.clear();
        m_frames = 0;
        std::fill(m_accumulated.begin(), m_accumulated.end(), 0.0f);
        return chroma;
    }

private:
    static float phaseOfBin(const std::vector<float>& packed, int j)
    {
        float pairs[4] = {packed[0], packed[1], packed[2 * j], packed[2 * j + 1]};
        float phases[2];
        vectorOps.computePhase(phases, pairs, j == 0 ? 1 : 2);
        return phases[j == 0 ? 0 : 1];
    }

    float mean(int first, int count) const
    {
        float value = 0.0f;
        vectorOps.computeMean(m_magnitude.data() + first, &value, count);
        return value;
    }

    void analyse(int start, int count)
    {
        const int half = m_n / 2;
        std::fill(m_spectrum.begin(), m_spectrum.end(), 0.0f);
        std::copy_n(m_samples.begin() + start, count, m_spectrum.begin());
        m_fft->forward(m_spectrum.data(), m_spectrum.data());
        vectorOps.computeMagnitude(m_magnitude.data(), m_spectrum.data(), half);

        int regionStart[9] = {0, 28, 60, 100, 158, 254, 440, 800, half};
        for (int& r : regionStart)
            r = std::min(r, half);
        const float globalMean = mean(0, half);
        float floor = std::max(globalMean, mean(0, regionStart[1]));
        int region = 0;
        const std::vector<float>& m = m_magnitude;
        for (int j = 0; j < half; ++j)
        {
            if (region < 7 && j == regionStart[region + 1] - 1)
            {
                ++region;
                const int regionCount = regionStart[region + 1] - 1 - regionStart[region];
                if (regionCount > 0)
                    floor = std::max(globalMean, mean(regionStart[region], regionCount));
            }
            if (m[j] < floor || !(m[j] > 0.0f))
                continue;
            const float margin = 0.001f;
            if (j >= 2 && j <= half - 3 &&
                !(m[j] - m[j - 1] >= margin && m[j] - m[j + 1] >= margin && m[j - 1] - m[j - 2] >= margin &&
                  m[j + 1] - m[j + 2] >= margin))
                continue;
            if (m_frames > 0 && !CChroma::isPhaseConsistent(phaseOfBin(m_spectrum, j), phaseOfBin(m_previous, j), j,
                                                            m_rate, m_n, m_hop))
                continue;
            m_accumulated[j] += m[j];
        }
        std::swap(m_spectrum, m_previous);
        ++m_frames;
    }

    void fold(Chroma& chroma) const
    {
        const int half = m_n / 2;
        std::vector<float> power(half);
        for (int j = 0; j < half; ++j)
        {
            const float mean = m_accumulated[j] / static_cast<float>(m_frames);
            power[j] = mean * mean;
        }
        float largest = 0.0f;
        for (int c = 0; c < 12; ++c)
        {
            float sum = 0.0f;
            for (int octave = 3; octave <= 8; ++octave)
            {
                const double f = 440.0 * std::pow(2.0, -4.75) * std::pow(2.0, (1200.0 * octave + 100.0 * c) / 1200.0);
                const double bin = f * m_n / m_rate;
                const int upper = static_cast<int>(std::min<double>(half, std::pow(2.0, 1.0 / 24.0) * bin + 0.5)) - 1;
                const int lower = static_cast<int>(std::min<double>(half, std::pow(2.0, -1.0 / 24.0) * bin + 0.5)) - 1;
                for (int j = lower; j <= upper; ++j)
                    sum += power[j];
            }
            chroma[c] = std::sqrt(sum);
            largest = std::max(largest, chroma[c]);
        }
        if (largest > 0.0f)
        {
            for (float& value : chroma)
                value /= largest;
        }
    }

    int m_rate;
    int m_n;
    int m_hop;
    FftPtr m_fft;
    std::vector<float> m_samples;
    std::vector<float> m_spectrum;
    std::vector<float> m_previous;
    std::vector<float> m_magnitude;
    std::vector<float> m_accumulated;
    int m_frames = 0;
};

// Two voices gliding against each other over a drone in noise, with gaps of
// silence, so that peaks come and go and some fail the phase test.
std::vector<float> glidingChord(int rate, int length)
{
    std::vector<float> x(length);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> noise(-0.05, 0.05);
    double phase1 = 0.0;
    double phase2 = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double t = static_cast<double>(n) / rate;
        phase1 += 2.0 * std::numbers::pi * (220.0 + 40.0 * std::sin(1.3 * t)) / rate;
        phase2 += 2.0 * std::numbers::pi * (330.0 - 60.0 * std::sin(0.7 * t)) / rate;
        const double gate = std::fmod(t, 1.1) < 0.9 ? 1.0 : 0.0;
        x[n] = static_cast<float>(gate * (0.3 * std::sin(phase1) + 0.2 * std::sin(phase2) +
                                          0.1 * std::sin(2.0 * std::numbers::pi * 98.0 * t) + noise(rng)));
    }
    return x;
}

// Rates, pieces and segments shorter than a frame, of a few frames and of
// many, bit for bit against the plain statement.
TEST(Chroma, SegmentsAreTheirPlainStatementBitForBit)
{
    for (const int rate : {11025, 44100, 48000})
    {
        const int length = 6 * rate;
        const std::vector<float> x = glidingChord(rate, length);
        std::vector<int> ends;
        std::mt19937 rng(static_cast<unsigned>(rate));
        std::uniform_int_distribution<int> step(rate / 40, rate / 2);
        for (int end = step(rng); end < length; end += step(rng))
            ends.push_back(end);
        ends.push_back(length);

        for (const int piece : {1000, 4096})
        {
            auto chroma = makeChroma(rate);
            PlainChroma plain(rate);
            int start = 0;
            int lit = 0;
            for (const int end : ends)
            {
                feed(*chroma, std::vector<float>(x.begin() + start, x.begin() + end), piece);
                plain.add(x.data() + start, end - start);
                const Chroma expected = plain.take();
                lit += expected != Chroma{} ? 1 : 0;
                ASSERT_EQ(take(*chroma), expected)
                    << rate << " Hz, pieces of " << piece << ", segment ending at " << end;
                start = end;
            }
            EXPECT_GT(lit, static_cast<int>(ends.size()) / 2) << rate;
        }
    }
}

} // namespace
} // namespace cChromaTest
