#pragma once

#include "chords/decoder/Chromagram2ChordSequenceMapper.h"

// How well a chromagram row fits each chord of the vocabulary: the treble
// and bass parts of the row against the chord's two templates, both divided
// by the length of the treble part (by the bass part's length over sqrt(2)
// where that is larger), mixed by the treble weight. The no-chord
// is damped by the no-chord factor, and a key weight above 1e-4 damps every
// chord outside the key by (1 - key weight).
class Chromagram2ChordSequenceMapper::Obs2Emission : public Viterbi::Obs2Emission
{
public:
    // The row holds the treble part at trebleOffset and the bass part at
    // bassOffset, 12 values each. The templates must outlive the model. A key
    // without tonic gives no key prior. Raises std::bad_alloc.
    Obs2Emission(const ChordTemplateSet& templates, int trebleOffset, int bassOffset, float trebleWeight,
                 const PelmoGlobals::Key& key, float keyWeight, float noChordFactor);

    // A row without treble energy is silence: 1 for the no-chord, 0 for every
    // chord.
    float getEmission(int state, int row, const FloatArray& observation) override;
    void getEmissions(int row, const FloatArray& observation, int numStates, float* emissions) override;

private:
    static constexpr int numPitchClasses = 12;

    // What every state's emission reads of one row: its treble and bass
    // parts, scaled down when too large, whether it is silence and the
    // length both fits are divided by. Points into the row or into itself:
    // neither copied nor moved.
    struct RowFit
    {
        RowFit(const FloatArray& observation, int trebleOffset, int bassOffset);
        RowFit(const RowFit&) = delete;
        RowFit& operator=(const RowFit&) = delete;

        const float* treble;
        const float* bass;
        float scaledTreble[numPitchClasses];
        float scaledBass[numPitchClasses];
        bool silent;
        float norm;
    };

    void buildKeyPrior(const PelmoGlobals::Key& key, float keyWeight);
    float emissionOf(int state, const RowFit& fit) const;

    const ChordTemplateSet& m_templates;
    int m_trebleOffset;
    int m_bassOffset;
    float m_trebleWeight;
    float m_noChordFactor;
    FloatArray m_keyPrior; // one factor per state, all 1 without key prior
};
