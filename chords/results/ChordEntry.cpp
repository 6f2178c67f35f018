/*
 * Keeps an entry's three values in one heap record, so that an empty entry is a null pointer and
 * the getters answer fixed values for it. Copies duplicate the record; moves hand over the pointer
 * and leave the source empty.
 */
#include "chords/results/ChordEntry.h"

struct ChordEntry::Record
{
    float time;
    PelmoGlobals::Chord chord;
    float confidence;
};

ChordEntry::ChordEntry() noexcept = default;

ChordEntry::ChordEntry(float time, const PelmoGlobals::Chord& chord, float confidence)
    : m_record(std::make_unique<Record>(Record{time, chord, confidence}))
{
}

ChordEntry::ChordEntry(const ChordEntry& other)
    : m_record(other.m_record != nullptr ? std::make_unique<Record>(*other.m_record) : nullptr)
{
}

ChordEntry& ChordEntry::operator=(const ChordEntry& other)
{
    // The copy is made before the old record goes, so a failed allocation
    // leaves this entry as it was.
    if (this != &other)
        m_record = other.m_record != nullptr ? std::make_unique<Record>(*other.m_record) : nullptr;
    return *this;
}

// These are defaulted here, below Record, because unique_ptr can only delete a complete type.
ChordEntry::ChordEntry(ChordEntry&& other) noexcept = default;
ChordEntry& ChordEntry::operator=(ChordEntry&& other) noexcept = default;
ChordEntry::~ChordEntry() = default;

float ChordEntry::getTime() const
{
    return m_record != nullptr ? m_record->time : -1.0f;
}

PelmoGlobals::Chord ChordEntry::getChord() const
{
    return m_record != nullptr ? m_record->chord : PelmoGlobals::Chord(-1, 0);
}

float ChordEntry::getConfidence() const
{
    return m_record != nullptr ? m_record->confidence : -1.0f;
}
