#pragma once

#include "chords/results/ChordEntry.h"
#include "chords/results/PelmoResultIf.h"

#include <vector>

class PelmoResult : public PelmoResultIf
{
public:
    int getNumOfChords() const override;
    ChordEntry getChord(int i) const override;
    std::vector<ChordEntry> getAlternatives(int i) const override;

    // The decoder appends each entry and then its alternatives.
    void addChord(const ChordEntry& entry);
    void addAlternatives(const std::vector<ChordEntry>& alternatives);

private:
    std::vector<ChordEntry> m_chords;
    std::vector<std::vector<ChordEntry>> m_alternatives;
};
