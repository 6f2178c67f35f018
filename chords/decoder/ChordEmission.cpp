#include "chords/decoder/ChordEmission.h"

#include "chords/handles/HandleIndices.h"
#include "chords/vocabulary/ChordTones.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr float minKeyWeight = 1e-4f;
// 2^32: its square and a dozen of them summed stay far below the float range.
constexpr float largestUnscaledValue = 4294967296.0f;
} // namespace

using MusicTheoryChord = orvak::MusicTheory::Chord;
using MusicTheoryKey = orvak::MusicTheory::Key;
using orvak::MusicTheory::Numeral;

Chromagram2ChordSequenceMapper::Obs2Emission::Obs2Emission(const ChordTemplateSet& templates, int trebleOffset,
                                                           int bassOffset, float trebleWeight,
                                                           const PelmoGlobals::Key& key, float keyWeight,
                                                           float noChordFactor)
    : m_templates(templates), m_trebleOffset(trebleOffset), m_bassOffset(bassOffset), m_trebleWeight(trebleWeight),
      m_noChordFactor(noChordFactor)
{
    m_keyPrior.allocate(templates.getSize());
    std::fill_n(m_keyPrior.data, m_keyPrior.size, 1.0f);
    buildKeyPrior(key, keyWeight);
}

void Chromagram2ChordSequenceMapper::Obs2Emission::buildKeyPrior(const PelmoGlobals::Key& key, float keyWeight)
{
    // A key without tonic has no chords to favour.
    if (!(keyWeight > minKeyWeight) || key.getRoot() < 0)
        return;
    const MusicTheoryKey theoryKey(PelmoGlobals::pitchClassFromIndex(key.getRoot()), key.getKeyType());

    std::vector<MusicTheoryChord> diatonic;
    for (int degree = 1; degree <= 7; ++degree)
        diatonic.push_back(theoryKey.getSeventhChord(Numeral::Degree(degree)));

    // A triad matches the first three tones of a diatonic seventh chord, a
    // seventh chord all four; a sixth chord never matches.
    const float outside = 1.0f - keyWeight;
    for (int s = 0; s < m_templates.getSize(); ++s)
    {
        const Pelmo::Chord& chord = *m_templates.chords[static_cast<std::size_t>(s)];
        const int numTones = chord.getNumPitchClasses();
        const bool inKey = s != m_templates.noChordIndex &&
                           std::any_of(diatonic.begin(), diatonic.end(),
                                       [&](const MusicTheoryChord& d) { return haveSameTones(chord, d, numTones); });
        if (!inKey)
            m_keyPrior[s] = outside;
    }
}

float Chromagram2ChordSequenceMapper::Obs2Emission::getEmission(int state, int, const FloatArray& observation)
{
    const RowFit fit(observation, m_trebleOffset, m_bassOffset);
    return emissionOf(state, fit);
}

void Chromagram2ChordSequenceMapper::Obs2Emission::getEmissions(int, const FloatArray& observation, int numStates,
                                                                float* emissions)
{
    const RowFit fit(observation, m_trebleOffset, m_bassOffset);
    for (int state = 0; state < numStates; ++state)
        emissions[state] = emissionOf(state, fit);
}

Chromagram2ChordSequenceMapper::Obs2Emission::RowFit::RowFit(const FloatArray& observation, int trebleOffset,
                                                             int bassOffset)
    : treble(observation.data + trebleOffset), bass(observation.data + bassOffset)
{
    // The emission does not change when the whole row is scaled. The network
    // gives values from 0 to 1, but an imported chromagram may hold anything
    // finite: beyond about 1e19 the float squares of the norm overflow, and
    // the emissions become 0 (a finite dot product over an infinite norm) or
    // NaN (infinity over infinity), and so do the confidences. Such a row is
    // scaled to a largest value of 1 first.
    float largest = 0.0f;
    for (int p = 0; p < numPitchClasses; ++p)
        largest = std::max({largest, treble[p], bass[p]});
    if (largest > largestUnscaledValue)
    {
        for (int p = 0; p < numPitchClasses; ++p)
        {
            scaledTreble[p] = treble[p] / largest;
            scaledBass[p] = bass[p] / largest;
        }
        treble = scaledTreble;
        bass = scaledBass;
    }

    double sum = 0.0;
    for (int i = 0; i < observation.size; ++i)
        sum += observation[i];
    double trebleSumOfSquares = 0.0;
    double bassSumOfSquares = 0.0;
    for (int p = 0; p < numPitchClasses; ++p)
    {
        trebleSumOfSquares += treble[p] * treble[p];
        bassSumOfSquares += bass[p] * bass[p];
    }
    // A row with bass but no treble would divide by a zero norm.
    silent = sum == 0.0 || trebleSumOfSquares == 0.0;
    // Both fits are divided by the length of the treble part. Where the bass
    // part is much the longer one, that lets the bass fit grow without bound
    // as the treble fades (a quiet treble over a loud bass), and the
    // confidences with it. A chord's bass template is at most 1/sqrt(2) as
    // long as its treble template (the no-chord's, as long, is damped by the
    // no-chord factor), so up to a bass part sqrt(2) times as long as the
    // treble part no emission passes 1; a row beyond that is divided by its
    // bass part's length over sqrt(2) instead. That scales every state of the
    // row alike: the decoded path and the order of the alternatives stay.
    norm = static_cast<float>(std::sqrt(std::max(trebleSumOfSquares, 0.5 * bassSumOfSquares)));
}

float Chromagram2ChordSequenceMapper::Obs2Emission::emissionOf(int state, const RowFit& fit) const
{
    if (fit.silent)
        return state == m_templates.noChordIndex ? 1.0f : 0.0f;

    const Pelmo::Chord& chord = *m_templates.chords[static_cast<std::size_t>(state)];
    float trebleFit = 0.0f;
    float bassFit = 0.0f;
    vectorOps.dotProduct(fit.treble, chord.getTrebleTemplate().data, &trebleFit, numPitchClasses);
    vectorOps.dotProduct(fit.bass, chord.getBassTemplate().data, &bassFit, numPitchClasses);

    const float norm = fit.norm;
    float e = trebleFit * m_trebleWeight / norm + (1.0f - m_trebleWeight) * bassFit / norm;
    e *= chord.getWeight();
    if (state == m_templates.noChordIndex)
        e *= m_noChordFactor;
    return e * m_keyPrior[state];
}
