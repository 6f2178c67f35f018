#pragma once

#include "dsp/buffers/FloatArray.h"

#include <vector>

namespace ChromagramExtraction
{
// Where the bands of a FilterBank lie: fftSize-point frames at sampleRate,
// centre frequencies referenceFrequency x 2^(k / binsPerOctave) between
// lowestFrequency and highestFrequency; removeDuplicates drops a centre bin
// equal to the one before.
struct FilterBankLayout
{
    int fftSize;
    float sampleRate;
    float binsPerOctave;
    float lowestFrequency;
    float highestFrequency;
    float referenceFrequency;
    bool removeDuplicates;
};

// Triangular bands on a logarithmic frequency grid over the magnitude bins
// of a real FFT. Each band rises from the previous centre bin to its own and
// falls to the next one; its weights add up to 1, so a band's energy is a
// weighted mean of the magnitudes it covers.
class FilterBank
{
public:
    FilterBank() = default;
    virtual ~FilterBank() = default;

    FilterBank(const FilterBank&) = delete;
    FilterBank& operator=(const FilterBank&) = delete;

    // Lays out the bands for fftSize-point frames at sampleRate: centre
    // frequencies reference x 2^(k / binsPerOctave) from the first at or
    // above lowestFrequency to the last at or below highestFrequency, each
    // on its nearest bin of the fftSize / 2 magnitudes (ties to the lower
    // bin). With removeDuplicates a centre bin equal to the one before is
    // dropped. The highest centre only closes the last band, so there is one
    // band fewer than centres. The frequencies must be positive with at
    // least two centres between them. Raises std::bad_alloc, leaving the
    // bank as it was.
    void init(const FilterBankLayout& layout);

    // Band energies of one frame: each band's weights applied to the
    // magnitudes (fftSize / 2 floats) from its start bin on.
    void process(const float* magnitudes);

    int getNumOfBands() const noexcept { return m_numBands; }
    float getLowestCentreFrequency() const noexcept { return m_lowestCentreFrequency; }

    int getNumOfCentreBins() const noexcept { return static_cast<int>(m_centreBins.size()); }
    int getCentreBin(int i) const noexcept { return m_centreBins[i]; }
    int getStartBin(int band) const noexcept { return m_startBins[band]; }
    const FloatArray& getWeights(int band) const noexcept { return m_weights[band]; }

    // The energies of the last processed frame, one per band.
    const FloatArray& getEnergies() const noexcept { return m_energies; }

private:
    int m_numBands = 0;
    float m_lowestCentreFrequency = 0.0f;
    std::vector<FloatArray> m_weights;
    std::vector<int> m_centreBins;
    FloatArray m_energies;
    std::vector<int> m_startBins;
};
} // namespace ChromagramExtraction
