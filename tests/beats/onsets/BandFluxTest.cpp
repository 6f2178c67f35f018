#include "beats/onsets/BandFlux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace bandFluxTest
{
namespace
{
// The spectra of three frames of a tracker with 1024 bins, each with the
// extra bin above them that is always 0.
constexpr int kBins = 1024;

struct Spectra
{
    std::vector<float> twoBack = std::vector<float>(kBins + 1, 0.0f);
    std::vector<float> previous = std::vector<float>(kBins + 1, 0.0f);
    std::vector<float> current = std::vector<float>(kBins + 1, 0.0f);
};

// Magnitudes over 40 octaves, so that the order of a sum shows in its bits;
// the later frames scale the first by up to 4 either way, and a bin rises
// more often the larger bias is.
Spectra randomSpectra(unsigned seed, float bias)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> octave(-20.0f, 20.0f);
    std::uniform_real_distribution<float> change(-2.0f + bias, 2.0f + bias);
    Spectra s;
    for (int j = 0; j < kBins; ++j)
    {
        s.twoBack[j] = std::exp2(octave(rng));
        s.previous[j] = s.twoBack[j] * std::exp2(change(rng));
        s.current[j] = s.twoBack[j] * std::exp2(change(rng));
    }
    return s;
}

// Spectra made of a few values, so that neighbourhoods tie with the later
// frames, with zeros, infinities and NaN among them.
Spectra specialSpectra(unsigned seed)
{
    const float values[] = {0.0f,
                            0.0f,
                            1.0f,
                            1.0f,
                            2.0f,
                            3.5f,
                            1e-40f,
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(values)) - 1);
    Spectra s;
    for (int j = 0; j < kBins; ++j)
    {
        s.twoBack[j] = values[pick(rng)];
        s.previous[j] = values[pick(rng)];
        s.current[j] = values[pick(rng)];
    }
    return s;
}

// The flux bin by bin: each rise added in bin order as it is found.
float binByBinFlux(const Spectra& s, int first, int last, bool backwards = false)
{
    if (last < first)
        return 0.0f;
    last = std::max(last, first + 1);
    float flux = 0.0f;
    for (int i = first; i <= last; ++i)
    {
        const int j = backwards ? first + last - i : i;
        float neighbourhood = s.twoBack[j];
        if (j > first)
            neighbourhood = std::max(neighbourhood, s.twoBack[j - 1]);
        if (j < last)
            neighbourhood = std::max(neighbourhood, s.twoBack[j + 1]);
        if (neighbourhood < std::min(s.previous[j], s.current[j]))
            flux += std::max(s.previous[j], s.current[j]) - neighbourhood;
    }
    return flux;
}

float bandFlux(const Spectra& s, int first, int last)
{
    return computeBandFlux(s.twoBack.data(), s.previous.data(), s.current.data(), first, last);
}

std::uint32_t bitsOf(float x)
{
    return std::bit_cast<std::uint32_t>(x);
}

// Bands at both ends, of a single bin, across the stretches of 64 bins and
// the groups of 4 and 8, and one empty band.
constexpr struct
{
    int first;
    int last;
} kBands[] = {{0, kBins - 1},
              {0, 0},
              {5, 5},
              {kBins - 1, kBins - 1},
              {kBins - 2, kBins - 1},
              {0, 1},
              {0, 62},
              {0, 63},
              {0, 64},
              {1, 64},
              {3, 66},
              {7, 200},
              {60, 70},
              {64, 127},
              {13, 140},
              {500, 1000},
              {kBins - 67, kBins - 1},
              {100, 99}};
} // namespace

TEST(BandFlux, EqualsTheBinByBinSumBitForBit)
{
    int orderShows = 0;
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        for (float bias : {-1.5f, 0.0f, 1.0f, 2.0f})
        {
            const Spectra s = randomSpectra(seed, bias);
            for (const auto& band : kBands)
            {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << ", bias " << bias << ", bins " << band.first << " to " << band.last);
                const float expected = binByBinFlux(s, band.first, band.last);
                EXPECT_EQ(bitsOf(bandFlux(s, band.first, band.last)), bitsOf(expected));
                orderShows += bitsOf(binByBinFlux(s, band.first, band.last, true)) != bitsOf(expected) ? 1 : 0;
            }
        }
    }
    // The spectra tell a sum in another order from the sum in bin order.
    EXPECT_GT(orderShows, 100);
}

TEST(BandFlux, TiesZerosInfinitiesAndNaNCountAsInTheBinByBinSum)
{
    for (unsigned seed = 1; seed <= 16; ++seed)
    {
        const Spectra s = specialSpectra(seed);
        for (const auto& band : kBands)
        {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", bins " << band.first << " to " << band.last);
            EXPECT_EQ(bitsOf(bandFlux(s, band.first, band.last)), bitsOf(binByBinFlux(s, band.first, band.last)));
        }
    }
}

TEST(BandFlux, ABinRisesOnlyAboveItsNeighbourhoodInsideTheBand)
{
    // Bin 10 goes from 1 to 3 and 3.5; its neighbours two frames back decide
    // whether and by how much it rises, unless they lie outside the band.
    const struct
    {
        float left;
        float right;
        int first;
        int last;
        float flux;
    } cases[] = {{0.0f, 0.0f, 0, kBins - 1, 2.5f}, {2.0f, 0.5f, 0, kBins - 1, 1.5f}, {0.5f, 2.5f, 0, kBins - 1, 1.0f},
                 {3.0f, 0.0f, 0, kBins - 1, 0.0f}, {0.0f, 4.0f, 0, kBins - 1, 0.0f}, {3.0f, 0.0f, 10, 20, 2.5f},
                 {0.0f, 4.0f, 0, 10, 2.5f},        {5.0f, 5.0f, 10, 10, 0.0f}};
    for (const auto& c : cases)
    {
        Spectra s;
        s.twoBack[9] = c.left;
        s.twoBack[10] = 1.0f;
        s.twoBack[11] = c.right;
        s.previous[10] = 3.0f;
        s.current[10] = 3.5f;
        EXPECT_EQ(bandFlux(s, c.first, c.last), c.flux)
            << c.left << ", " << c.right << ", bins " << c.first << " to " << c.last;
    }
}
} // namespace bandFluxTest
