#pragma once

#include "chords/handles/PelmoGlobalsChord.h"

#include <memory>

// One chord segment of a result: start time in seconds, chord and confidence
// (0 to 1). An empty entry, which is also what a result answers for an index
// it does not hold, reads as time -1, the no-chord and confidence -1.
class ChordEntry
{
public:
    // An empty entry.
    ChordEntry() noexcept;

    ChordEntry(float time, const PelmoGlobals::Chord& chord, float confidence);

    ChordEntry(const ChordEntry& other);
    ChordEntry& operator=(const ChordEntry& other);
    ChordEntry(ChordEntry&& other) noexcept;
    ChordEntry& operator=(ChordEntry&& other) noexcept;
    ~ChordEntry();

    float getTime() const;
    PelmoGlobals::Chord getChord() const;
    float getConfidence() const;

private:
    struct Record;

    std::unique_ptr<Record> m_record;
};
