#pragma once

#include "dsp/buffers/FloatArray.h"

// Normalises a log-frequency spectrum against its surroundings: from every
// bin it subtracts a Hamming-weighted local mean, clips negative results to
// zero and divides by the local standard deviation.
class SpectralWhitening
{
public:
    SpectralWhitening() = default;
    virtual ~SpectralWhitening() = default;

    SpectralWhitening(const SpectralWhitening&) = delete;
    SpectralWhitening& operator=(const SpectralWhitening&) = delete;

    // Prepares for spectra of numBins bins with a window widthInSemitones
    // wide. False, and nothing changed, when the window would be empty or
    // wider than the spectrum. Raises std::bad_alloc, leaving the object as
    // it was.
    bool init(int numBins, float widthInSemitones, int binsPerSemitone);

    // out = max(in - localMean(in), 0) / localDeviation(in). Both arrays must
    // hold numBins floats (they may be the same array); false, and out
    // untouched, when either does not or before a successful init.
    bool process(FloatArray& out, const FloatArray& in);

private:
    void computeLocalMean(float* result, const float* x) const;
    void computeLocalDeviation(const float* in);

    int m_numBins = 0;
    FloatArray m_window;
    int m_half = 0;
    int m_taps = 0;
    float m_windowSum = 0.0f;
    FloatArray m_localMean;
    FloatArray m_localDeviation;
    FloatArray m_scratch;
};
