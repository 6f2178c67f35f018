#pragma once

#include "chords/handles/PelmoGlobalsChord.h"

// A chord vocabulary chosen by the caller: chords with a weight each, in the
// order they were added. The engine decodes with one state per entry.
class PelmoDictionaryIf
{
public:
    // 0 when added, or when an equal chord's entry took the new chord and
    // weight; 2 for a weight outside [0, 1] or an empty chord; 3 for a root
    // -1 with a type other than 0, or a type 0 with a root other than -1.
    // Nothing changes on a refusal.
    virtual int addChord(const PelmoGlobals::Chord& chord, float weight) = 0;

    virtual int getNumOfChords() const = 0;

    // A copy of entry i's chord; an empty handle outside 0 .. count-1.
    virtual PelmoGlobals::Chord getChord(int i) const = 0;

    // Entry i's weight; 0 outside 0 .. count-1.
    virtual float getWeight(int i) const = 0;

    virtual ~PelmoDictionaryIf() = default;
};
