#pragma once

#include "dsp/base/MathConstants.h"
#include "dsp/buffers/ComplexVector.h"

struct FloatArray;

// Estimates the tuning frequency (the frequency of A4) of a whole recording
// from a band profile on a grid of binsPerSemitone bands per semitone: the
// phase of the profile's periodicity of one semitone, against the phase a
// profile tuned to 440 Hz would have, is the tuning's offset in semitones.
class TuningFrequencyEstimation
{
public:
    TuningFrequencyEstimation() = default;
    virtual ~TuningFrequencyEstimation() = default;

    TuningFrequencyEstimation(const TuningFrequencyEstimation&) = delete;
    TuningFrequencyEstimation& operator=(const TuningFrequencyEstimation&) = delete;

    // lowestCentreFrequency is the centre of bin 0 of the profiles to come.
    // Raises std::bad_alloc.
    void init(float lowestCentreFrequency, int binsPerSemitone, int numBins);

    // The tuning frequency in Hz for a profile of numBins floats, within the
    // accepted tuning range (half a semitone around 440 Hz).
    float estimate(const FloatArray& profile) const;

private:
    float m_referencePhase = 0.0f;
    ComplexVector m_weights;
};
