#pragma once

#include "chords/handles/PelmoDictionaryIf.h"
#include "chords/handles/PelmoGlobalsChord.h"

#include <vector>

class PelmoDictionary : public PelmoDictionaryIf
{
public:
    PelmoDictionary() = default;

    // Copies the source's entries in order, duplicates included; an entry
    // whose chord is an empty handle is skipped.
    explicit PelmoDictionary(const PelmoDictionaryIf& source);

    int addChord(const PelmoGlobals::Chord& chord, float weight) override;
    int getNumOfChords() const override;
    PelmoGlobals::Chord getChord(int i) const override;
    float getWeight(int i) const override;

    // The first entry whose chord equals chord, or -1.
    int indexOf(const PelmoGlobals::Chord& chord) const;
    bool contains(const PelmoGlobals::Chord& chord) const { return indexOf(chord) != -1; }

private:
    struct Entry
    {
        PelmoGlobals::Chord chord;
        float weight;
    };

    std::vector<Entry> m_entries;
};
