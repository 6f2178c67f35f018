// The front end's network input against a plain double-precision reference
// that starts from the same resampled stream: frames behind 512 zeros, the
// Hann window of 1024 points over 1025 intervals, a direct DFT, linear
// magnitudes, triangular bands built from the band centres, the RMS gate,
// and the file's extremes mapped onto log10 [-7, 0]. The network is trained
// on these values, so any departure in a detail shows here.

#include "chords/frontend/ChromagramExtractor.h"
#include "dsp/resample/ResampleBase.h"

#include "tests/chords/FrontEndSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace frontEndReferenceTest
{
namespace
{
using namespace chordstest;

constexpr int kFrame = 1024;
constexpr int kHopSize = 551;
constexpr int kPrerollZeros = 512;
constexpr int kBins = kFrame / 2;
constexpr double kRate = 5512.0;
constexpr double kPi = std::numbers::pi;

// The mono mix as the front end forms it, resampled in the same calls by an
// instance of the resampler of its own.
std::vector<double> resampledMono(const Signal& left, const Signal& right, float rate, int block)
{
    CResampleBase* resampler = nullptr;
    EXPECT_EQ(resampleCreateInstance(&resampler, 16, 16384, 1, 0, 1), 0);
    std::vector<float> mono(static_cast<std::size_t>(block));
    std::vector<float> out(static_cast<std::size_t>(std::ceil(16385.0 * kRate / rate)) + 256);
    std::vector<double> stream;
    const int length = static_cast<int>(left.size());
    for (int done = 0; done < length; done += block)
    {
        const int n = std::min(block, length - done);
        for (int i = 0; i < n; ++i)
            mono[i] = (left[done + i] + right[done + i]) * 0.5f;
        const int m = resampleProcess(resampler, mono.data(), out.data(), rate, static_cast<float>(kRate), 1, n);
        stream.insert(stream.end(), out.begin(), out.begin() + m);
    }
    resampleDestroyInstance(&resampler);
    return stream;
}

struct Band
{
    int start;
    std::vector<double> weights;
};

// Centres a third of a semitone apart around 440 Hz from 65 to 2100 Hz, each
// on its nearest bin (the lower on a tie); band k rises from the centre bin
// before it to its own and falls towards the next, its weights adding to 1.
std::vector<Band> referenceBands()
{
    std::vector<int> centres;
    for (int k = -120; k <= 120; ++k)
    {
        const double f = 440.0 * std::pow(2.0, k / 36.0);
        if (f < 65.0 || f > 2100.0)
            continue;
        int best = 0;
        for (int i = 1; i < kBins; ++i)
            if (std::fabs(i * kRate / kFrame - f) < std::fabs(best * kRate / kFrame - f))
                best = i;
        centres.push_back(best);
    }
    EXPECT_EQ(centres.size(), 181u);

    std::vector<Band> bands;
    for (std::size_t k = 0; k + 1 < centres.size(); ++k)
    {
        const int lower = centres[k == 0 ? 0 : k - 1];
        const int centre = centres[k];
        const int upper = centres[k + 1];
        Band band;
        if (upper - lower < 2)
        {
            band = {centre, {1.0}};
        }
        else
        {
            band.start = lower;
            for (int bin = lower; bin < upper; ++bin)
                band.weights.push_back(bin < centre ? double(bin - lower) / (centre - lower)
                                                    : 1.0 - double(bin - centre) / (upper - centre));
            double sum = 0.0;
            for (double w : band.weights)
                sum += w;
            for (double& w : band.weights)
                w /= sum;
        }
        bands.push_back(band);
    }
    return bands;
}

// Band energies of every frame (zeros for a frame at or below the gate) and
// whether it was loud.
struct Analysis
{
    std::vector<std::vector<double>> energies;
    std::vector<bool> loud;
};

Analysis referenceAnalysis(const std::vector<double>& resampled)
{
    std::vector<double> stream(kPrerollZeros, 0.0);
    stream.insert(stream.end(), resampled.begin(), resampled.end());
    // Full frames one hop apart, then the closing frame over what is left,
    // filled up with zeros.
    const int full =
        static_cast<int>(stream.size()) >= kFrame ? (static_cast<int>(stream.size()) - kFrame) / kHopSize + 1 : 0;
    stream.resize(static_cast<std::size_t>(full * kHopSize + kFrame), 0.0);

    std::vector<double> window(kFrame);
    for (int i = 0; i < kFrame; ++i)
        window[i] = 0.5 * (1.0 - std::cos(2.0 * kPi * (i + 1) / (kFrame + 1)));
    std::vector<double> cosines(kFrame);
    std::vector<double> sines(kFrame);
    for (int i = 0; i < kFrame; ++i)
    {
        cosines[i] = std::cos(2.0 * kPi * i / kFrame);
        sines[i] = std::sin(2.0 * kPi * i / kFrame);
    }
    const std::vector<Band> bands = referenceBands();

    Analysis a;
    for (int f = 0; f <= full; ++f)
    {
        const double* x = stream.data() + static_cast<std::ptrdiff_t>(f) * kHopSize;
        double power = 0.0;
        std::vector<double> windowed(kFrame);
        for (int i = 0; i < kFrame; ++i)
        {
            power += x[i] * x[i];
            windowed[i] = x[i] * window[i];
        }
        std::vector<double> magnitude(kBins);
        for (int k = 0; k < kBins; ++k)
        {
            double re = 0.0;
            double im = 0.0;
            for (int i = 0; i < kFrame; ++i)
            {
                const int phase = (k * i) % kFrame;
                re += windowed[i] * cosines[phase];
                im -= windowed[i] * sines[phase];
            }
            magnitude[k] = std::hypot(re, im);
        }
        const bool loud = std::sqrt(power / kFrame) > std::pow(2.0, -15.0);
        std::vector<double> e(bands.size(), 0.0);
        if (loud)
            for (std::size_t b = 0; b < bands.size(); ++b)
                for (std::size_t j = 0; j < bands[b].weights.size(); ++j)
                    e[b] += bands[b].weights[j] * magnitude[bands[b].start + j];
        a.energies.push_back(e);
        a.loud.push_back(loud);
    }
    return a;
}
} // namespace

TEST(FrontEndReference, NetworkInputMatchesAPlainReference)
{
    // Harmonic notes with a little noise, then true silence, then the notes
    // again quieter: loud frames, silent ones, and frames across the edges.
    const float rate = 44100.0f;
    const int length = 2 * 44100;
    Signal left = harmonicNotes(length, rate, 437.0);
    Signal right = noise(length, 0.02f, 21);
    for (int i = 0; i < length; ++i)
    {
        right[i] += 0.7f * left[i];
        if (i >= 30000 && i < 62000)
            left[i] = right[i] = 0.0f;
        else if (i >= 62000)
        {
            left[i] *= 0.25f;
            right[i] *= 0.25f;
        }
    }

    ChromagramExtractor extractor(rate, length, 2);
    analyse(extractor, {left, right}, {1024});
    const Analysis reference = referenceAnalysis(resampledMono(left, right, rate, 1024));

    const int frames = static_cast<int>(reference.energies.size());
    ASSERT_EQ(extractor.getNumOfInputRows(), frames);
    ASSERT_EQ(extractor.getNumOfInputColumns(), 180);
    const int silent = static_cast<int>(std::count(reference.loud.begin(), reference.loud.end(), false));
    ASSERT_GE(silent, 5) << "the silent stretch makes silent frames";
    ASSERT_LT(silent, frames - 5);

    // The file's extremes: a silent frame brings the minimum to 0.
    double highest = 0.0;
    for (const auto& e : reference.energies)
        highest = std::max(highest, *std::max_element(e.begin(), e.end()));

    const std::vector<float>& input = extractor.getNetworkInput();
    for (int f = 0; f < frames; ++f)
    {
        for (int k = 0; k < 180; ++k)
        {
            const double normalised = reference.energies[f][k] / highest * 0.9999999 + 1e-7;
            const double got = std::pow(10.0, static_cast<double>(input[static_cast<std::size_t>(f) * 180 + k]));
            // Float arithmetic against double: a relative error of about
            // 1e-5 on the energies, nothing near the 0.1 % that a window,
            // framing or band detail would make.
            ASSERT_NEAR(got, normalised, 2e-5 * normalised + 2e-7) << "frame " << f << " band " << k;
        }
    }
}

} // namespace frontEndReferenceTest
