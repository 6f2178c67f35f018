#include "chords/results/PelmoResult.h"

#include <cstddef>

int PelmoResult::getNumOfChords() const
{
    return static_cast<int>(m_chords.size());
}

ChordEntry PelmoResult::getChord(int i) const
{
    if (i < 0 || i >= getNumOfChords())
        return {};
    return m_chords[static_cast<std::size_t>(i)];
}

std::vector<ChordEntry> PelmoResult::getAlternatives(int i) const
{
    // An entry added without its alternatives has no list.
    if (i < 0 || i >= getNumOfChords() || static_cast<std::size_t>(i) >= m_alternatives.size())
        return {};
    return m_alternatives[static_cast<std::size_t>(i)];
}

void PelmoResult::addChord(const ChordEntry& entry)
{
    m_chords.push_back(entry);
}

void PelmoResult::addAlternatives(const std::vector<ChordEntry>& alternatives)
{
    m_alternatives.push_back(alternatives);
}
