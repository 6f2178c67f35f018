#pragma once

#include "chords/results/ChordEntry.h"
#include "chords/results/PelmoResultIf.h"

#include <cstdint>
#include <memory>
#include <vector>

class PelmoResult : public PelmoResultIf
{
public:
    // One alternative: a chord of the list's chord table and its confidence.
    struct Alternative
    {
        std::int32_t chord;
        float confidence;
    };
    using ChordTable = std::vector<PelmoGlobals::Chord>;

    int getNumOfChords() const override;
    ChordEntry getChord(int i) const override;
    std::vector<ChordEntry> getAlternatives(int i) const override;

    // The decoder appends each entry and then its alternatives, at the
    // entry's time: chords[a.chord] with a.confidence for each. The entries
    // of one decoding share their table; an entry of its own for every
    // alternative would hold a deep copy of its chord, about 50 MB over an
    // hour of audio.
    void addChord(const ChordEntry& entry);
    void addAlternatives(float time, std::shared_ptr<const ChordTable> chords, std::vector<Alternative> alternatives);

private:
    struct AlternativeList
    {
        float time;
        std::shared_ptr<const ChordTable> chords;
        std::vector<Alternative> alternatives;
    };

    std::vector<ChordEntry> m_chords;
    std::vector<AlternativeList> m_alternatives;
};
