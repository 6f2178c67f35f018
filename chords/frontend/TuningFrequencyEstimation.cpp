#include "chords/frontend/TuningFrequencyEstimation.h"

#include "chords/frontend/TuningFrequency.h"
#include "dsp/buffers/FloatArray.h"

#include <cmath>

namespace
{
// A phase of 2 pi is one semitone: 24 pi turns a phase into octaves.
constexpr float kPhasePerOctave = 75.398224f;
} // namespace

void TuningFrequencyEstimation::init(float lowestCentreFrequency, int binsPerSemitone, int numBins)
{
    m_weights.resize(numBins);

    // The phase a band sitting on 440 Hz would have: -2 pi per semitone from
    // the lowest centre up to 440 Hz, turned by pi so that the estimate's
    // wrap-around falls half a semitone away from 440 Hz.
    const float b = static_cast<float>(binsPerSemitone);
    const float semitones = std::log(440.0f / lowestCentreFrequency) / kLn2 * 12.0f;
    m_referencePhase = std::fmod(semitones * b * (-kTwoPi / b) + kPi, -kTwoPi);

    // One full turn per semitone, -2 pi / b per bin.
    for (int i = 0; i < numBins; ++i)
    {
        const float angle = kTwoPi / b * -1.0f * static_cast<float>(i);
        const auto [re, im] = m_weights.at(i);
        *re = std::cos(angle);
        *im = std::sin(angle);
    }
}

float TuningFrequencyEstimation::estimate(const FloatArray& profile) const
{
    float z[2];
    m_weights.dotReal(z, profile);
    const float theta = std::atan2(z[1], z[0]);
    const float octaves = std::fmod(m_referencePhase - theta + kPi, -kTwoPi) / kPhasePerOctave;
    return clampTuningFrequency(std::pow(2.0f, octaves) * 440.0f);
}
