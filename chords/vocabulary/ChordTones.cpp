/*
 * Compares two chords tone by tone, once short or rootless chords have been ruled out.
 */
#include "chords/vocabulary/ChordTones.h"

using orvak::MusicTheory::PitchClass;

bool haveSameTones(const orvak::MusicTheory::Chord& a, const orvak::MusicTheory::Chord& b, int count)
{
    if (count < 1 || a.getNumPitchClasses() < count || b.getNumPitchClasses() < count)
        return false;
    // A chord without root has no tones to spell.
    if (a.getRoot() == PitchClass::none || b.getRoot() == PitchClass::none)
        return false;
    // Order counts: C-E-G against E-G-C already fails at position 0, with 0 against 4 semitones.
    for (int i = 0; i < count; ++i)
        if (a.getPitchClass(i).getNumSemitones() != b.getPitchClass(i).getNumSemitones())
            return false;
    return true;
}
