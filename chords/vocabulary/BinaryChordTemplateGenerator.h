#pragma once

#include "chords/vocabulary/ChordTemplateGenerator.h"

namespace Pelmo
{

// Treble template 1 at every chord tone: all tones count alike.
class BinaryChordTemplateGenerator : public ChordTemplateGenerator
{
public:
    void fillMainTemplate(const orvak::MusicTheory::Chord::Type& type, FloatArray& values) const override;
};

} // namespace Pelmo
