#pragma once

#include "musictheory/AlphabeticPitchClass.h"

#include <string>

namespace orvak::MusicTheory
{

class Interval;

// A spelled pitch class: a letter and an accidental in semitones (negative
// for flats, positive for sharps, any size). C sharp and D flat differ.
class PitchClass
{
public:
    // PitchClass::none.
    constexpr PitchClass() : letter(-1), accidental(0) {}
    constexpr PitchClass(AlphabeticPitchClass pitchLetter, int pitchAccidental)
        : letter(pitchLetter), accidental(pitchAccidental)
    {
    }
    constexpr virtual ~PitchClass() {}

    // Same letter and same accidental; there is no enharmonic comparison.
    bool operator==(const PitchClass& other) const;

    // 0..11 above C: B# is 0, Cb is 11, and none is 11.
    int getNumSemitones() const;

    // The pitch class interval above this one, keeping the interval's letter
    // arithmetic (C up a diminished fifth is Gb, not F#); the accidental of
    // the result lies in -5..6. Throws InvalidOperationException on a pitch
    // class without letter.
    PitchClass transpose(const Interval& interval) const;

    // The letter followed by one "b" per flat or one "#" per sharp: "C#",
    // "Bb", "F##", "Ebb", "A"; "none" for none.
    std::string toString() const;

    static const PitchClass none;
    static const PitchClass Cbb;
    static const PitchClass Cb;
    static const PitchClass C;
    static const PitchClass Cs;
    static const PitchClass Css;
    static const PitchClass Dbb;
    static const PitchClass Db;
    static const PitchClass D;
    static const PitchClass Ds;
    static const PitchClass Dss;
    static const PitchClass Ebb;
    static const PitchClass Eb;
    static const PitchClass E;
    static const PitchClass Es;
    static const PitchClass Ess;
    static const PitchClass Fbb;
    static const PitchClass Fb;
    static const PitchClass F;
    static const PitchClass Fs;
    static const PitchClass Fss;
    static const PitchClass Gbb;
    static const PitchClass Gb;
    static const PitchClass G;
    static const PitchClass Gs;
    static const PitchClass Gss;
    static const PitchClass Abb;
    static const PitchClass Ab;
    static const PitchClass A;
    static const PitchClass As;
    static const PitchClass Ass;
    static const PitchClass Bbb;
    static const PitchClass Bb;
    static const PitchClass B;
    static const PitchClass Bs;
    static const PitchClass Bss;

private:
    AlphabeticPitchClass letter;
    int accidental;
};

} // namespace orvak::MusicTheory
