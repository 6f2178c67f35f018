/*
 * Builds a chord's two templates in a fixed order: filled on C, scaled by one common factor, then
 * rotated to the root.
 */
#include "chords/vocabulary/PelmoChord.h"

#include "chords/vocabulary/ChordTemplateGenerator.h"

#include <cmath>
#include <utility>

namespace Pelmo
{

namespace
{
constexpr int numPitchClasses = 12;

// The value at position p moves to (p + r) mod 12.
void rotate(FloatArray& values, int r)
{
    // The copy is needed because writing in place would overwrite values not yet moved. With r =
    // 2, position 11 goes to 1.
    float rotated[numPitchClasses];
    for (int p = 0; p < numPitchClasses; ++p)
        rotated[(p + r) % numPitchClasses] = values[p];
    for (int p = 0; p < numPitchClasses; ++p)
        values[p] = rotated[p];
}
} // namespace

Chord::Chord(orvak::MusicTheory::PitchClass root, Type type, const ChordTemplateGenerator& generator, float weight)
    : orvak::MusicTheory::Chord(root, std::move(type)), m_weight(weight)
{
    m_treble.allocate(numPitchClasses);
    m_bass.allocate(numPitchClasses);
    // The parameter type has been moved into the base class, so it is read back through getType()
    // from here on.
    generator.fillMainTemplate(getType(), m_treble);
    generator.fillBassTemplate(getType(), m_bass);

    double sumOfSquares = 0.0;
    for (int p = 0; p < numPitchClasses; ++p)
        sumOfSquares += m_treble[p] * m_treble[p];
    // Needs at least one non-zero treble value. Three tones of 1 sum to 3 and give a scale of
    // about 0.577.
    const float scale = 1.0f / std::sqrt(static_cast<float>(sumOfSquares));
    for (int p = 0; p < numPitchClasses; ++p)
    {
        m_treble[p] *= scale;
        m_bass[p] *= scale;
    }

    if (getType() != Type::noChord)
    {
        const int r = getRoot().getNumSemitones();
        rotate(m_treble, r);
        rotate(m_bass, r);
    }
}

} // namespace Pelmo
