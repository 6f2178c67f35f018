#include "chords/handles/PelmoDictionary.h"

#include <cstddef>

namespace
{
// What addChord answers for a pair before it looks at the entries: 2 for a
// weight outside [0, 1] (a NaN included) or an empty chord, 3 for a root
// without a chord type or a chord type without a root, 0 otherwise.
int checkEntry(const PelmoGlobals::Chord& chord, float weight)
{
    if (!(weight >= 0.0f && weight <= 1.0f) || chord.isEmpty())
        return 2;
    const bool noRoot = chord.getRoot() == -1;
    const bool noChordType = chord.getType() == 0;
    return noRoot != noChordType ? 3 : 0;
}
} // namespace

// Another implementation may hold pairs this one refuses; the decoder would
// turn a rootless chord type into a chord on B and scale its scores by a
// weight beyond 1, so the copy skips them as addChord would refuse them.
// Duplicates stay, in their order.
PelmoDictionary::PelmoDictionary(const PelmoDictionaryIf& source)
{
    const int count = source.getNumOfChords();
    for (int i = 0; i < count; ++i)
    {
        PelmoGlobals::Chord chord = source.getChord(i);
        const float weight = source.getWeight(i);
        if (checkEntry(chord, weight) == 0)
            m_entries.push_back({chord, weight});
    }
}

int PelmoDictionary::addChord(const PelmoGlobals::Chord& chord, float weight)
{
    if (const int refusal = checkEntry(chord, weight); refusal != 0)
        return refusal;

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
