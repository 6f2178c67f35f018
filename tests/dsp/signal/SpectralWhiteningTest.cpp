#include "dsp/buffers/FloatArray.h"
#include "dsp/signal/SpectralWhitening.h"
#include "dsp/vectorops/VectorOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <vector>

namespace
{
constexpr int kBands = 180;

// The whitening formulas in double precision: Hamming-weighted local mean
// and deviation with cut windows at the edges (always divided by the full
// window's sum), the deviation floor, and the edge bins taking the values of
// bins half and numBins - half.
struct Reference
{
    std::vector<double> out;
    std::vector<double> deviation;
};

Reference whiten(const std::vector<float>& in, float widthInSemitones, int binsPerSemitone)
{
    const int n = static_cast<int>(in.size());
    const double widthInBins = static_cast<double>(widthInSemitones) * 12.0 * binsPerSemitone;
    const int half = static_cast<int>(widthInBins * 0.5 + 0.5);
    const int taps = 2 * half + 1;
    std::vector<double> w(taps);
    double windowSum = 0.0;
    for (int i = 0; i < taps; ++i)
    {
        w[i] = 0.54 + 0.46 * std::cos((i - half) * 2.0 * std::numbers::pi / widthInBins);
        windowSum += w[i];
    }
    auto localMean = [&](const std::vector<double>& x) {
        std::vector<double> r(n);
        for (int j = 0; j < n; ++j)
        {
            double sum = 0.0;
            for (int k = std::max(j - half, 0); k <= std::min(j + half, n - 1); ++k)
                sum += x[k] * w[k - j + half];
            r[j] = sum / windowSum;
        }
        return r;
    };
    const std::vector<double> x(in.begin(), in.end());
    std::vector<double> mean = localMean(x);
    std::vector<double> squares(n);
    for (int j = 0; j < n; ++j)
        squares[j] = (x[j] - mean[j]) * (x[j] - mean[j]);
    std::vector<double> deviation = localMean(squares);
    for (double& d : deviation)
        d = std::max(std::sqrt(d), static_cast<double>(FLT_MIN));
    for (int i = 0; i < half; ++i)
    {
        mean[i] = mean[half];
        deviation[i] = deviation[half];
        mean[n - 1 - i] = mean[n - half];
        deviation[n - 1 - i] = deviation[n - half];
    }
    Reference r{std::vector<double>(n), deviation};
    for (int j = 0; j < n; ++j)
        r.out[j] = std::max(x[j] - mean[j], 0.0) / deviation[j];
    return r;
}

std::vector<float> run(const std::vector<float>& spectrum)
{
    SpectralWhitening whitening;
    EXPECT_TRUE(whitening.init(static_cast<int>(spectrum.size()), 0.5f, 3));
    FloatArray in;
    FloatArray out;
    in.allocate(static_cast<int>(spectrum.size()));
    out.allocate(static_cast<int>(spectrum.size()));
    std::copy(spectrum.begin(), spectrum.end(), in.data);
    EXPECT_TRUE(whitening.process(out, in));
    return std::vector<float>(out.data, out.data + out.size);
}
} // namespace

// At the portable level, in a child process of its own: a constant's local
// deviation is then exactly 0 and floored. The kernel levels' blocked dot
// products leave a mean an ulp off the level, so there the deviation is
// rounding noise and the output its ratio to the difference, anywhere from 0
// to about 1.
TEST(SpectralWhiteningDeathTest, FlatSpectrumWhitensToZeroExceptTheRightEdge)
{
    EXPECT_EXIT(
        {
            initVectorOps(kCpuLevelPortable);
            const std::vector<float> out = run(std::vector<float>(kBands, 1.0f));
            for (int j = 0; j <= 170; ++j)
                EXPECT_EQ(out[j], 0.0f) << j;
            // Bin 171's mean comes from a cut window (0.99184 of the level)
            // and the last nine bins all carry it.
            for (int j = 171; j < kBands; ++j)
                EXPECT_NEAR(out[j], 0.0832f, 5e-4f) << j;
            for (int j = 172; j < kBands; ++j)
                EXPECT_EQ(out[j], out[171]) << j;
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(SpectralWhitening, SilenceGivesZerosNotNaN)
{
    for (float x : run(std::vector<float>(kBands, 0.0f)))
        EXPECT_EQ(x, 0.0f);
}

TEST(SpectralWhitening, SinglePeakStandsOutAlone)
{
    std::vector<float> spectrum(kBands, 0.0f);
    spectrum[90] = 1.0f;
    const std::vector<float> out = run(spectrum);
    for (int j = 0; j < kBands; ++j)
    {
        if (j == 90)
            EXPECT_NEAR(out[j], 3.036f, 1e-3f);
        else
            EXPECT_EQ(out[j], 0.0f) << j;
    }
}

// Random spectra of several sizes and window widths, including a spectrum
// exactly one window long, against the double-precision formulas. The bound
// allows a few dozen roundings on the numerator's scale (the largest input
// over the deviation) and on the result itself.
TEST(SpectralWhitening, MatchesDoublePrecisionFormulas)
{
    struct Case
    {
        int bins;
        float width;
        int binsPerSemitone;
    };
    const Case cases[] = {{180, 0.5f, 3}, {19, 0.5f, 3}, {20, 0.5f, 3}, {97, 1.0f, 2}, {64, 0.25f, 1}};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    std::exponential_distribution<float> peaky(0.05f);
    for (const Case& c : cases)
    {
        for (int trial = 0; trial < 20; ++trial)
        {
            std::vector<float> spectrum(c.bins);
            for (float& x : spectrum)
                x = trial % 2 == 0 ? uniform(rng) : peaky(rng);
            SpectralWhitening whitening;
            ASSERT_TRUE(whitening.init(c.bins, c.width, c.binsPerSemitone));
            FloatArray in;
            FloatArray out;
            in.allocate(c.bins);
            out.allocate(c.bins);
            std::copy(spectrum.begin(), spectrum.end(), in.data);
            ASSERT_TRUE(whitening.process(out, in));

            const Reference ref = whiten(spectrum, c.width, c.binsPerSemitone);
            const double largest = *std::max_element(spectrum.begin(), spectrum.end());
            for (int j = 0; j < c.bins; ++j)
            {
                const double bound = 64.0 * FLT_EPSILON * (largest / ref.deviation[j] + std::fabs(ref.out[j]));
                EXPECT_NEAR(out[j], ref.out[j], bound) << "bins " << c.bins << " bin " << j;
            }

            // Whitening in place gives the same result.
            ASSERT_TRUE(whitening.process(in, in));
            EXPECT_TRUE(std::equal(in.data, in.data + c.bins, out.data));
        }
    }
}

TEST(SpectralWhitening, InitRefusesWindowsThatDoNotFit)
{
    SpectralWhitening whitening;
    EXPECT_FALSE(whitening.init(18, 0.5f, 3)); // 19 taps
    EXPECT_FALSE(whitening.init(0, 0.5f, 3));
    EXPECT_FALSE(whitening.init(180, 0.0f, 3));
    EXPECT_FALSE(whitening.init(180, -0.5f, 3));
    EXPECT_FALSE(whitening.init(180, NAN, 3));
    EXPECT_FALSE(whitening.init(180, 1e30f, 3));
    EXPECT_TRUE(whitening.init(19, 0.5f, 3));
}

TEST(SpectralWhitening, RefusedInitKeepsThePreviousSetUp)
{
    SpectralWhitening whitening;
    ASSERT_TRUE(whitening.init(kBands, 0.5f, 3));
    EXPECT_FALSE(whitening.init(10, 0.5f, 3));
    FloatArray in;
    FloatArray out;
    in.allocate(kBands);
    out.allocate(kBands);
    in[90] = 1.0f;
    ASSERT_TRUE(whitening.process(out, in));
    EXPECT_NEAR(out[90], 3.036f, 1e-3f);
}

TEST(SpectralWhitening, ProcessRefusesArraysOfTheWrongSize)
{
    SpectralWhitening whitening;
    FloatArray in;
    FloatArray out;
    EXPECT_FALSE(whitening.process(out, in)); // not initialised

    ASSERT_TRUE(whitening.init(kBands, 0.5f, 3));
    FloatArray shortIn;
    shortIn.allocate(kBands - 1);
    in.allocate(kBands);
    out.allocate(kBands);
    out[0] = 5.0f;
    EXPECT_FALSE(whitening.process(out, shortIn));
    FloatArray longOut;
    longOut.allocate(kBands + 1);
    EXPECT_FALSE(whitening.process(longOut, in));
    EXPECT_EQ(out[0], 5.0f);
}
