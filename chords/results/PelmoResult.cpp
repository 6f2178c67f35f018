/*
 * Keeps chord entries and their ranked alternatives in two lists matched by position, and expands
 * alternatives into full entries only when they are asked for. The decoder must append an entry
 * and then its alternatives, because index i has to mean the same segment in both lists.
 */
#include "chords/results/PelmoResult.h"

#include <cstddef>
#include <utility>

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
    const AlternativeList& list = m_alternatives[static_cast<std::size_t>(i)];
    std::vector<ChordEntry> entries;
    entries.reserve(list.alternatives.size());
    // Each a.chord must be a valid index into the list's table, which may not be null once there
    // are alternatives.
    for (const Alternative& a : list.alternatives)
        entries.emplace_back(list.time, (*list.chords)[static_cast<std::size_t>(a.chord)], a.confidence);
    return entries;
}

void PelmoResult::addChord(const ChordEntry& entry)
{
    m_chords.push_back(entry);
}

void PelmoResult::addAlternatives(float time, std::shared_ptr<const ChordTable> chords,
                                  std::vector<Alternative> alternatives)
{
    m_alternatives.push_back({time, std::move(chords), std::move(alternatives)});
}
