#include "chords/frontend/FilterBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace filterBankTest
{
using ChromagramExtraction::FilterBank;
using ChromagramExtraction::FilterBankLayout;

namespace
{
constexpr int kFftSize = 1024;
constexpr int kNumMagnitudes = kFftSize / 2;

// The layout the chord engine analyses with.
void initEngineLayout(FilterBank& bank, bool removeDuplicates = false)
{
    bank.init({kFftSize, 5512.0f, 36.0f, 65.0f, 2100.0f, 440.0f, removeDuplicates});
}
} // namespace

TEST(FilterBank, EngineLayout)
{
    FilterBank bank;
    initEngineLayout(bank);
    ASSERT_EQ(bank.getNumOfCentreBins(), 181);
    ASSERT_EQ(bank.getNumOfBands(), 180);
    EXPECT_NEAR(bank.getLowestCentreFrequency(), 65.406f, 1e-3f);

    const std::vector<int> first = {12, 12, 13, 13, 13, 13, 14};
    for (int i = 0; i < static_cast<int>(first.size()); ++i)
        EXPECT_EQ(bank.getCentreBin(i), first[i]) << "centre " << i;
    const std::vector<int> last = {360, 367, 374, 381, 389};
    for (int i = 0; i < static_cast<int>(last.size()); ++i)
        EXPECT_EQ(bank.getCentreBin(176 + i), last[i]) << "centre " << 176 + i;

    int singleBins = 0;
    int widest = 0;
    for (int k = 0; k < bank.getNumOfBands(); ++k)
    {
        const FloatArray& w = bank.getWeights(k);
        if (w.size == 1)
        {
            ++singleBins;
            EXPECT_EQ(bank.getStartBin(k), bank.getCentreBin(k)) << "band " << k;
        }
        else
        {
            EXPECT_EQ(bank.getStartBin(k), bank.getCentreBin(k == 0 ? 0 : k - 1)) << "band " << k;
        }
        if (k <= 46)
        {
            EXPECT_EQ(w.size, 1) << "band " << k;
        }
        widest = std::max(widest, w.size);
        double sum = 0.0;
        for (int i = 0; i < w.size; ++i)
            sum += w[i];
        EXPECT_NEAR(sum, 1.0, 1e-6) << "band " << k;
    }
    EXPECT_EQ(bank.getStartBin(0), 12);
    EXPECT_EQ(singleBins, 61);
    EXPECT_EQ(widest, 15);
}

// A wide band rises linearly from zero at the previous centre bin to its peak
// on its own centre bin, then falls linearly towards the next centre bin,
// which it leaves out.
TEST(FilterBank, BandsAreTrianglesPeakingOnTheirCentreBin)
{
    FilterBank bank;
    initEngineLayout(bank);
    for (int k = 1; k < bank.getNumOfBands(); ++k)
    {
        const FloatArray& w = bank.getWeights(k);
        if (w.size == 1)
            continue;
        const int lower = bank.getCentreBin(k - 1);
        const int centre = bank.getCentreBin(k);
        const int upper = bank.getCentreBin(k + 1);
        ASSERT_EQ(w.size, upper - lower) << "band " << k;
        const float peak = w[centre - lower];
        for (int i = 0; i < w.size; ++i)
        {
            const int bin = lower + i;
            float shape = 1.0f;
            if (bin < centre)
                shape = static_cast<float>(bin - lower) / static_cast<float>(centre - lower);
            else if (bin > centre)
                shape = 1.0f - static_cast<float>(bin - centre) / static_cast<float>(upper - centre);
            EXPECT_NEAR(w[i], shape * peak, 1e-6f) << "band " << k << " bin " << bin;
        }
    }
}

// An impulse on one magnitude bin gives every band the weight it puts on that
// bin; flat magnitudes give every band the flat level.
TEST(FilterBank, ProcessWeighsTheBandsBins)
{
    FilterBank bank;
    initEngineLayout(bank);
    const int n = bank.getNumOfBands();

    std::vector<float> flat(kNumMagnitudes, 2.5f);
    bank.process(flat.data());
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(bank.getEnergies()[k], 2.5f, 1e-5f) << "band " << k;

    for (int bin : {12, 100, 240, 388})
    {
        std::vector<float> impulse(kNumMagnitudes, 0.0f);
        impulse[bin] = 1.0f;
        bank.process(impulse.data());
        for (int k = 0; k < n; ++k)
        {
            const FloatArray& w = bank.getWeights(k);
            const int offset = bin - bank.getStartBin(k);
            const float expected = offset >= 0 && offset < w.size ? w[offset] : 0.0f;
            EXPECT_EQ(bank.getEnergies()[k], expected) << "bin " << bin << " band " << k;
        }
    }
}

TEST(FilterBank, DuplicateRemovalKeepsDistinctCentreBins)
{
    FilterBank bank;
    initEngineLayout(bank, true);
    ASSERT_GT(bank.getNumOfCentreBins(), 2);
    EXPECT_LT(bank.getNumOfCentreBins(), 181);
    EXPECT_EQ(bank.getNumOfBands(), bank.getNumOfCentreBins() - 1);
    EXPECT_EQ(bank.getCentreBin(0), 12);
    for (int i = 1; i < bank.getNumOfCentreBins(); ++i)
        EXPECT_GT(bank.getCentreBin(i), bank.getCentreBin(i - 1)) << "centre " << i;

    // A second layout replaces the first.
    initEngineLayout(bank);
    EXPECT_EQ(bank.getNumOfBands(), 180);
    EXPECT_EQ(bank.getEnergies().size, 180);
}

// Every centre lies on the bin a scan of all bins finds nearest, the lower
// one on a tie, over layouts of other sizes, rates and resolutions. The
// 8192 Hz layouts put bins 8 Hz apart, so that a reference of 100 Hz (the
// centre k = 0) lies exactly between bins 12 and 13.
TEST(FilterBank, CentresLieOnTheNearestBinTheLowerOnATie)
{
    const auto nearestByScan = [](const FilterBankLayout& layout, float frequency) {
        int best = 0;
        float bestDistance = frequency;
        for (int i = 0; i < layout.fftSize / 2; ++i)
        {
            const float bin = static_cast<float>(i) * layout.sampleRate / static_cast<float>(layout.fftSize);
            const float distance = std::fabs(bin - frequency);
            if (i == 0 || distance < bestDistance)
            {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    };
    // clang-format off
    const FilterBankLayout layouts[] = {
        {1024, 5512.0f, 36.0f, 65.0f, 2100.0f, 440.0f, false},
        {1024, 8192.0f, 12.0f, 50.0f, 4000.0f, 100.0f, false},
        {1024, 8192.0f, 48.0f, 60.0f, 4096.0f, 100.0f, true},
        {4096, 44100.0f, 36.0f, 30.0f, 20000.0f, 442.0f, false},
        {256, 22050.0f, 24.0f, 90.0f, 11000.0f, 415.3f, false},
    };
    // clang-format on
    for (const FilterBankLayout& layout : layouts)
    {
        FilterBank bank;
        bank.init(layout);
        // The centres, from the lowest, are the reference's powers of
        // 2^(1 / binsPerOctave) in the arithmetic of the bank.
        const int lowest = static_cast<int>(
            std::lround(std::log2(bank.getLowestCentreFrequency() / layout.referenceFrequency) * layout.binsPerOctave));
        int previous = -1;
        int centre = 0;
        for (int k = lowest; centre < bank.getNumOfCentreBins(); ++k)
        {
            const float frequency =
                static_cast<float>(std::pow(2.0, static_cast<double>(static_cast<float>(k) / layout.binsPerOctave)) *
                                   static_cast<double>(layout.referenceFrequency));
            const int bin = nearestByScan(layout, frequency);
            if (layout.removeDuplicates && bin == previous)
                continue;
            ASSERT_EQ(bank.getCentreBin(centre), bin) << "rate " << layout.sampleRate << " centre " << centre;
            previous = bin;
            ++centre;
        }
    }
    FilterBank tie;
    tie.init(layouts[1]);
    const int k0 = static_cast<int>(std::lround(std::log2(tie.getLowestCentreFrequency() / 100.0f) * 12.0f));
    EXPECT_EQ(tie.getCentreBin(-k0), 12);
}

} // namespace filterBankTest
