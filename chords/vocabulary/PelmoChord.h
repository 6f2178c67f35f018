#pragma once

#include "dsp/buffers/FloatArray.h"
#include "musictheory/Chord.h"

namespace Pelmo
{

class ChordTemplateGenerator;

// One decoder state: a music-theory chord with its treble and bass templates
// (12 values each, position p the pitch class p semitones above C) and a
// weight that scales its emission.
class Chord : public orvak::MusicTheory::Chord
{
public:
    // The generator fills both templates on C; they are scaled so the treble
    // template has unit length (the bass keeps its proportions to it), then
    // turned to the root. The no-chord is never turned: it has no root.
    // Raises std::bad_alloc.
    Chord(orvak::MusicTheory::PitchClass root, Type type, const ChordTemplateGenerator& generator, float weight);

    const FloatArray& getTrebleTemplate() const noexcept { return m_treble; }
    const FloatArray& getBassTemplate() const noexcept { return m_bass; }
    float getWeight() const noexcept { return m_weight; }

private:
    FloatArray m_treble;
    FloatArray m_bass;
    float m_weight;
};

} // namespace Pelmo
