#pragma once

#include "musictheory/Exception.h"
#include "musictheory/PitchClass.h"

namespace orvak::MusicTheory
{

// A pitch class in an octave (octave 4 holds middle C).
class Pitch
{
public:
    // Throws InvalidArgumentException when iOctave < -1.
    constexpr Pitch(PitchClass pitch, int iOctave) : pitchClass(pitch), octave(iOctave)
    {
        if (iOctave < -1)
            throw InvalidArgumentException("iOctave", "'iOctave' is smaller than -1");
    }
    constexpr virtual ~Pitch() {}

    static const Pitch G4;
    static const Pitch C4;
    static const Pitch F3;

private:
    PitchClass pitchClass;
    int octave;
};

} // namespace orvak::MusicTheory
