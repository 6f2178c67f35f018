/*
 * Checks the spectral onset value, the peak picking and the autocorrelation period of COnset
 * against small hand-made inputs and a directly computed sum. An instance carries state between
 * calls: onset values depend on the frames fed before, and the harmonic sums work on the peaks
 * that an earlier findPeaks call stored. The tests therefore keep a fixed call order and build a
 * fresh instance for each case. The helpers create instances, collect peak lags and synthesise a
 * periodic input.
 */
#include "beats/base/StatusCodes.h"
#include "beats/tempo/COnset.h"
#include "dsp/base/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace cOnsetTest
{
namespace
{
// Takes ownership of the raw pointer that createInstance hands out. The status check is an EXPECT
// because the fatal ASSERT macros need a function returning void, so a failed creation is reported
// but the caller still runs on.
std::unique_ptr<COnset> makeOnset(int startBin, int numOfBins, int numOfFrames)
{
    COnset* p = nullptr;
    EXPECT_EQ(COnset::createInstance(p, startBin, numOfBins, numOfFrames), kBeatSuccess);
    return std::unique_ptr<COnset>(p);
}

std::vector<int> peakLags(const COnset& onset)
{
    std::vector<int> lags;
    for (int i = 0; i < onset.getNumOfPeaks(); ++i)
        lags.push_back(onset.getPeakLag(i));
    return lags;
}

// Bumps three frames wide every period frames on a small noisy floor, so
// that the autocorrelation has dips between its peaks.
std::vector<float> periodicOnsets(int numOfFrames, int period, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> x(numOfFrames);
    for (int i = 0; i < numOfFrames; ++i)
    {
        // Position within the period. With a period of 86, d = 0 carries the bump's top, and d = 1
        // and d = 85 its two shoulders, so each bump is symmetric around a multiple of the period.
        const int d = i % period;
        x[i] = 0.1f + noise(rng) + (d == 0 ? 1.0f : d == 1 || d == period - 1 ? 0.4f : 0.0f);
    }
    return x;
}
} // namespace

TEST(NextPowerOfTwo, RoundsUpToAPowerOfTwo)
{
    // Zero maps to 1, exact powers stay as they are, and 2^30 is the largest power of two a 32-bit
    // int can hold.
    const int cases[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {512, 512}, {513, 1024}, {1 << 30, 1 << 30}};
    for (const auto& c : cases)
        EXPECT_EQ(nextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(COnset, CreationRefusesBandsWithoutBinsAndBadFrameCounts)
{
    const int cases[][3] = {{0, 0, 10}, {-1, 3, 10}, {0, 3, 0}, {0, 3, (1 << 27) + 1}};
    for (const auto& c : cases)
    {
        // Starts as a non-null dummy that is never dereferenced, so the null check below proves
        // that a refused creation clears the pointer instead of leaving it untouched.
        COnset* p = reinterpret_cast<COnset*>(&p);
        EXPECT_EQ(COnset::createInstance(p, c[0], c[1], c[2]), kBeatInvalidArgument);
        EXPECT_EQ(p, nullptr);
    }
}

TEST(COnset, OnsetValueCountsBinsRisingAboveTheirNeighbourhood)
{
    // Band of bins 1..3 in a spectrum of 5 bins; only bin 2 is inner. Frames
    // 1 and 2 fill the kept spectra, frame 3 compares against frames 2 and
    // 1 and the empty spectrum before them.
    const std::vector<float> frame1{9, 0.1f, 0.2f, 0.1f, 9};
    const std::vector<float> frame2{9, 0.5f, 1.0f, 0.5f, 9};
    const struct
    {
        const char* name;
        std::vector<float> frame3;
        float expected;
    } cases[] = {
        {"rise kept in the newest frame: max(1.0, 0.8) - 0.2", {0, 0.4f, 0.8f, 0.6f, 0}, 0.8f},
        {"a neighbour falls back to the old peak", {0, 0.2f, 0.8f, 0.6f, 0}, 0.0f},
        {"the newest frame is higher", {0, 0.4f, 1.5f, 0.6f, 0}, 1.3f},
    };
    // In the second case the neighbour's 0.2 only equals what bin 2 held in frame 1. The value of
    // 0 shows that the comparison is strict.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto onset = makeOnset(1, 3, 100);
        EXPECT_EQ(onset->computeOnset(frame1.data(), 1), 0.0f);
        EXPECT_EQ(onset->computeOnset(frame2.data(), 2), 0.0f);
        EXPECT_FLOAT_EQ(onset->computeOnset(c.frame3.data(), 3), c.expected);
    }

    // Frame 4 repeats frame 3: frame 2's peak of 1.0 is now two back.
    auto onset = makeOnset(1, 3, 100);
    onset->computeOnset(frame1.data(), 1);
    onset->computeOnset(frame2.data(), 2);
    const std::vector<float> frame3{0, 0.4f, 0.8f, 0.6f, 0};
    onset->computeOnset(frame3.data(), 3);
    // The larger of the last two values is 0.8, which is below the 1.0 two frames back, so nothing
    // counts as a rise.
    EXPECT_EQ(onset->computeOnset(frame3.data(), 4), 0.0f);

    // Two bins have no inner bin.
    auto narrow = makeOnset(0, 2, 100);
    // The two frames alternate so that bin 1 does rise, from 0.1 to 0.5. The zeros thus come from
    // the narrow band and not from a still spectrum.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(narrow->computeOnset(i % 2 == 0 ? frame1.data() : frame2.data(), i), 0.0f);
}

TEST(COnset, PeaksAreTheStrictMaximaAfterTheFirstDip)
{
    const struct
    {
        const char* name;
        std::vector<float> values;
        std::vector<int> lags;
    } cases[] = {
        {"maxima after the dip at 3", {9, 8, 7, 6, 7, 8, 7, 6, 7, 9, 8, 7, 6}, {5, 9}},
        {"a maximum before the dip is skipped", {0, 1, 5, 1, 0.5f, 2, 0.5f, 0, 0, 0}, {5}},
        {"no dip, no peak", {9, 8, 7, 6, 5, 4, 3, 4, 5, 6}, {}},
        {"plateaus are neither dips nor peaks", {3, 2, 2, 3, 4, 4, 3, 3, 2, 2, 1, 1}, {}},
        {"the last two values are never peaks", {3, 2, 1, 2, 1, 2, 1, 9, 0}, {3, 5}},
        {"four values are too few", {3, 1, 3, 1}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.values.size());
        auto onset = makeOnset(0, 3, n);
        EXPECT_EQ(onset->findPeaks(c.values.data(), n), static_cast<int>(c.lags.size()));
        EXPECT_EQ(peakLags(*onset), c.lags);
    }
}

TEST(COnset, HarmonicSumsAroundTheStrongestPeakAndWithoutItsHarmonics)
{
    // 61 frames. Peaks at 3, 15, 30 and 45; the strongest at 30 gives the
    // lags 15 (= 30 / 2), 30 and 60 with the values 2, 4 and 1.5 around
    // them.
    std::vector<float> a(62, 0.0f);
    // Makes the zero at 2 a strict dip between 1.0 and 0.1. Without it the zeros would form
    // plateaus only, no dip would be found and the peaks after it would not count.
    a[1] = 1.0f;
    a[3] = 0.1f;
    a[15] = 2.0f;
    a[30] = 4.0f;
    // Sits beside the strongest peak and must add nothing: the sum takes 4 for that lag, giving
    // 7.5 and not 8.5.
    a[31] = 1.0f;
    a[45] = 3.0f;
    // Lag 60 is the last of the 61 values, so it is no peak and the count stays at 4, yet the
    // harmonic sum still reads it.
    a[60] = 1.5f;
    auto onset = makeOnset(0, 3, 61);
    ASSERT_EQ(onset->findPeaks(a.data(), 61), 4);
    EXPECT_FLOAT_EQ(onset->harmonicSum(a.data()), 7.5f / 3.0f);

    // 15 and 30 are harmonics; 45 is 15 away from 60 and stays. Around 45:
    // the lags 22 and 45.
    onset->removeHarmonicPeaks();
    // Removed peaks are set to 0 in place, so the remaining ones keep their indices.
    const float values[] = {0.1f, 0.0f, 0.0f, 3.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(onset->getPeakValue(i), values[i]) << i;
    // Lag 22 holds 0 and lag 45 holds 3, so the mean is 3 / 2.
    EXPECT_FLOAT_EQ(onset->harmonicSum(a.data()), 1.5f);
}

TEST(COnset, AutocorrelationMatchesTheDirectSum)
{
    const int frames = 1000;
    // 1000 frames round up to 1024 and double to 2048. The zero padding keeps the circular
    // correlation from wrapping around into the lags compared.
    const int size = 2 * nextPowerOfTwo(frames);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> x(frames);
    for (float& v : x)
        v = value(rng);
    auto onset = makeOnset(0, 3, frames);
    onset->computePeriodicity(x.data());

    const float* a = onset->getAutocorrelation();
    std::vector<double> direct(size, 0.0);
    for (int k = 0; k < frames; ++k)
    {
        for (int i = 0; i + k < frames; ++i)
            direct[k] += static_cast<double>(x[i]) * x[i + k];
    }
    // Unnormalised: the inverse transform leaves the factor of its length.
    const double scale = size;
    // Relative to lag 0, the sum of squares and so the largest value. Lags 1000 to 1023 have an
    // expected value of 0, where a tolerance relative to each lag would allow no rounding error.
    const double tolerance = 1e-4 * direct[0] * scale;
    for (int k = 0; k < size / 2; ++k)
        EXPECT_NEAR(a[k], direct[k] * scale, tolerance) << k;
}

TEST(COnset, AClearPeriodIsFoundAndOutstanding)
{
    // 86 frames at hop 256 are 22016 samples.
    const int frames = 4126;
    auto onset = makeOnset(0, 10, frames);
    const std::vector<float> x = periodicOnsets(frames, 86, 5);
    EXPECT_GT(onset->computePeriodicity(x.data()), 1.5f);
    EXPECT_EQ(onset->getPeriod(), 86);
    // Changes the stored period in place, so the period in frames has to be read before this call.
    onset->convertToSamples(256);
    EXPECT_EQ(onset->getPeriod(), 22016);
}

TEST(COnset, AFunctionWithoutPeaksHasNoPeriod)
{
    // A constant autocorrelates to a falling line: no dip, no peak.
    for (float level : {0.0f, 1.0f})
    {
        auto onset = makeOnset(0, 3, 500);
        const std::vector<float> x(500, level);
        EXPECT_EQ(onset->computePeriodicity(x.data()), 1.0f) << level;
        EXPECT_EQ(onset->getNumOfPeaks(), 0);
        onset->convertToSamples(256);
        // The -1 for no period passes through the conversion unscaled; it does not become -256.
        EXPECT_EQ(onset->getPeriod(), -1);
    }
}

} // namespace cOnsetTest
