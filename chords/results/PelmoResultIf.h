#pragma once

#include "chords/results/ChordEntry.h"

#include <vector>

// The chord sequence handed to the caller: one entry per chord segment in
// time order and, per entry, the other chords of the vocabulary ranked by
// score. Made and released only through createInstance and destroyInstance.
class PelmoResultIf
{
public:
    // A new empty result in result; false and a null pointer when none could
    // be made.
    static bool createInstance(PelmoResultIf*& result);

    // Deletes the result, when there is one, and clears the pointer.
    static void destroyInstance(PelmoResultIf*& result);

    virtual int getNumOfChords() const = 0;

    // A copy of entry i; an empty entry (time -1, no-chord, confidence -1)
    // outside 0 .. count-1.
    virtual ChordEntry getChord(int i) const = 0;

    // Copies of entry i's alternatives, best first; an empty list outside
    // 0 .. count-1 or when the entry has none.
    virtual std::vector<ChordEntry> getAlternatives(int i) const = 0;

    virtual ~PelmoResultIf() = default;
};
