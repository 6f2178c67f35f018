/*
 * Measures a magnitude spectrum in overlapping triangular bands whose centres are spaced evenly in
 * pitch around a reference frequency. init snaps the centres to FFT bins and stores each band's
 * weights with the bin they start at; process then needs only one dot product per band and
 * overwrites the energies of the previous spectrum. init must therefore run before process.
 */
#include "chords/frontend/FilterBank.h"

#include "dsp/base/NumericHelpers.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ChromagramExtraction
{
namespace
{
// The power and the product in double, rounded once to float.
float centreFrequency(int k, float binsPerOctave, float referenceFrequency)
{
    const float exponent = static_cast<float>(k) / binsPerOctave;
    return static_cast<float>(std::pow(2.0, static_cast<double>(exponent)) * static_cast<double>(referenceFrequency));
}

// The bin frequencies only grow, and so does their distance from the
// frequency on either side of it: the nearest bins are the last below it or
// the first at or above it, and those at the same distance lie next to them.
// The lowest of the nearest wins a tie.
int findNearestBin(const std::vector<float>& binFrequencies, float frequency)
{
    const auto distance = [&](std::size_t i) { return std::fabs(binFrequencies[i] - frequency); };
    auto best = static_cast<std::size_t>(std::lower_bound(binFrequencies.begin(), binFrequencies.end(), frequency) -
                                         binFrequencies.begin());
    // The end test comes first, as distance(best) would read past the last bin for a frequency
    // above them all.
    if (best == binFrequencies.size() || (best > 0 && distance(best - 1) <= distance(best)))
        --best;
    while (best > 0 && distance(best - 1) == distance(best))
        --best;
    return static_cast<int>(best);
}
} // namespace

void FilterBank::init(const FilterBankLayout& layout)
{
    const int fftSize = layout.fftSize;
    const float sampleRate = layout.sampleRate;
    const float binsPerOctave = layout.binsPerOctave;
    const float lowestFrequency = layout.lowestFrequency;
    const float highestFrequency = layout.highestFrequency;
    const float referenceFrequency = layout.referenceFrequency;
    const bool removeDuplicates = layout.removeDuplicates;
    // Rounding outwards and then stepping inwards keeps every centre within the limits despite
    // float error. For 65 to 2100 Hz around 440 Hz at 36 per octave, -100 steps up to -99 (65.4
    // Hz) and 82 down to 81 (2093 Hz).
    int lowestIndex = static_cast<int>(std::floor(std::log2(lowestFrequency / referenceFrequency) * binsPerOctave));
    int highestIndex = static_cast<int>(std::ceil(std::log2(highestFrequency / referenceFrequency) * binsPerOctave));
    while (lowestFrequency > centreFrequency(lowestIndex, binsPerOctave, referenceFrequency))
        ++lowestIndex;
    while (highestFrequency < centreFrequency(highestIndex, binsPerOctave, referenceFrequency))
        --highestIndex;

    std::vector<float> binFrequencies(static_cast<std::size_t>(fftSize / 2));
    for (int i = 0; i < fftSize / 2; ++i)
        binFrequencies[i] = static_cast<float>(i) * sampleRate / static_cast<float>(fftSize);

    std::vector<int> centreBins;
    centreBins.reserve(static_cast<std::size_t>(highestIndex - lowestIndex + 1));
    for (int k = lowestIndex; k <= highestIndex; ++k)
    {
        const int bin = findNearestBin(binFrequencies, centreFrequency(k, binsPerOctave, referenceFrequency));
        // Comparing with the last bin is enough, because rising centre frequencies never give a
        // lower bin.
        if (removeDuplicates && !centreBins.empty() && centreBins.back() == bin)
            continue;
        centreBins.push_back(bin);
    }

    // The last centre serves only as the upper edge of the band before it: indices -99 to 81 are
    // 181 centres and give 180 bands.
    const int numBands = static_cast<int>(centreBins.size()) - 1;
    std::vector<FloatArray> weights(static_cast<std::size_t>(numBands));
    std::vector<int> startBins(static_cast<std::size_t>(numBands));
    for (int k = 0; k < numBands; ++k)
    {
        // The first band has no rising half: its lower edge is its centre.
        const int lower = centreBins[k == 0 ? 0 : k - 1];
        const int centre = centreBins[k];
        const int upper = centreBins[k + 1];
        FloatArray& w = weights[k];
        // Neighbouring centres may share a bin at low frequencies, which leaves no room for a
        // triangle; the band then reads its centre bin alone.
        if (upper - lower < 2)
        {
            w.allocate(1);
            w[0] = 1.0f;
            startBins[k] = centre;
            continue;
        }
        // The weights cover lower to upper - 1, with the peak of 1 at the centre, where the
        // falling half begins. For edges 10 and 15 around 12, two rising weights are followed by
        // three falling ones.
        w.allocate(upper - lower);
        linspace(w.data, centre - lower, 0.0f, 1.0f, false);
        linspace(w.data + (centre - lower), upper - centre, 1.0f, 0.0f, false);
        // Dividing by the sum makes the weights add up to 1, so a wide band does not measure
        // louder than a narrow one.
        vectorOps.multiplyConstant(w.data, 1.0f / w.getSum(), w.size);
        startBins[k] = lower;
    }
    FloatArray energies;
    energies.allocate(numBands);

    // Members change only once everything is built, so a failed allocation above leaves the
    // previous bank in place.
    m_numBands = numBands;
    m_lowestCentreFrequency = centreFrequency(lowestIndex, binsPerOctave, referenceFrequency);
    m_weights = std::move(weights);
    m_centreBins = std::move(centreBins);
    m_energies = std::move(energies);
    m_startBins = std::move(startBins);
}

void FilterBank::process(const float* magnitudes)
{
    for (int k = 0; k < m_numBands; ++k)
    {
        const FloatArray& w = m_weights[k];
        // No band reads beyond the last centre bin, so fftSize / 2 magnitudes are enough.
        vectorOps.dotProduct(w.data, magnitudes + m_startBins[k], &m_energies[k], w.size);
    }
}
} // namespace ChromagramExtraction
