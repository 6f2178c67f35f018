/*
 * Keeps chords with their weights in the order they were added, addressed by index. addChord
 * validates first and then searches by equality, so a chord added again keeps its index and only
 * its weight is renewed. The getters answer an index out of range with an empty chord or a weight
 * of 0.
 */
#include "chords/PelmoDictionary.h"

#include <cstddef>

PelmoDictionary::PelmoDictionary(const PelmoDictionaryIf& source)
{
    const int count = source.getNumOfChords();
    for (int i = 0; i < count; ++i)
    {
        PelmoGlobals::Chord chord = source.getChord(i);
        // Copying bypasses addChord's checks; a skipped empty chord shifts later indices down from
        // the source's.
        if (!chord.isEmpty())
            m_entries.push_back({chord, source.getWeight(i)});
    }
}

int PelmoDictionary::addChord(const PelmoGlobals::Chord& chord, float weight)
{
    // Written to refuse a weight that is not a number as well.
    if (!(weight >= 0.0f && weight <= 1.0f) || chord.isEmpty())
        return 2;
    // Root -1 and type 0 must occur together: root 5 with type 0 returns 3.
    const bool noRoot = chord.getRoot() == -1;
    const bool noChordType = chord.getType() == 0;
    if (noRoot != noChordType)
        return 3;

    const int i = indexOf(chord);
    if (i != -1)
        m_entries[static_cast<std::size_t>(i)] = {chord, weight};
    else
        m_entries.push_back({chord, weight});
    return 0;
}

int PelmoDictionary::getNumOfChords() const
{
    return static_cast<int>(m_entries.size());
}

PelmoGlobals::Chord PelmoDictionary::getChord(int i) const
{
    if (i < 0 || i >= getNumOfChords())
        return {};
    return m_entries[static_cast<std::size_t>(i)].chord;
}

float PelmoDictionary::getWeight(int i) const
{
    if (i < 0 || i >= getNumOfChords())
        return 0.0f;
    return m_entries[static_cast<std::size_t>(i)].weight;
}

int PelmoDictionary::indexOf(const PelmoGlobals::Chord& chord) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].chord == chord)
            return static_cast<int>(i);
    return -1;
}
