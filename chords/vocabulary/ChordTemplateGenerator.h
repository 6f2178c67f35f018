#pragma once

#include "dsp/buffers/FloatArray.h"
#include "musictheory/Chord.h"

namespace Pelmo
{

// Fills the 12-value templates of a chord type on C: position p is the pitch
// class p semitones above C. The templates arrive as 12 zeros; a type
// without intervals (the no-chord) fills every position with 1.
class ChordTemplateGenerator
{
public:
    virtual ~ChordTemplateGenerator() = default;

    // The treble template.
    virtual void fillMainTemplate(const orvak::MusicTheory::Chord::Type& type, FloatArray& values) const = 0;

    // The bass template, the same for every generator: 1 at the root, 0.5 at
    // the other tones.
    virtual void fillBassTemplate(const orvak::MusicTheory::Chord::Type& type, FloatArray& values) const;
};

} // namespace Pelmo
