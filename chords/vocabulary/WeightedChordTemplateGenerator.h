#pragma once

#include "chords/vocabulary/ChordTemplateGenerator.h"

namespace Pelmo
{

// Treble template 1 at root, third and fifth and 1.5 at the added tones
// (sixths, sevenths, ninths), which set the chord apart from its triad.
class WeightedChordTemplateGenerator : public ChordTemplateGenerator
{
public:
    void fillMainTemplate(const orvak::MusicTheory::Chord::Type& type, FloatArray& values) const override;
};

} // namespace Pelmo
