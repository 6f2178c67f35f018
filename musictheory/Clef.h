#pragma once

#include "musictheory/Pitch.h"

namespace orvak::MusicTheory
{

// A clef: the pitch that sits on a staff line, the lines counted from the
// bottom line as 0.
struct Clef
{
    constexpr Clef(Pitch reference, int staffLine) : referencePitch(reference), line(staffLine), numLines(5) {}

    Pitch referencePitch;
    int line;
    int numLines;

    static const Clef frenchViolin;
    static const Clef treble;
    static const Clef soprano;
    static const Clef mezzoSoprano;
    static const Clef alto;
    static const Clef tenor;
    static const Clef baritoneC;
    static const Clef baritoneF;
    static const Clef bass;
    static const Clef subbass;
};

} // namespace orvak::MusicTheory
