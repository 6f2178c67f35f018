/*
 * Converts between the public indices and the music-theory constants in both directions, through
 * two tables whose order is the numbering. Index to value is a range check and a lookup. Value to
 * index is a linear search with ==, so equality decides and not the object's address. The two key
 * types need no table and are compared directly.
 */
#include "chords/handles/HandleIndices.h"

#include <stdexcept>

namespace PelmoGlobals
{

namespace
{
using orvak::MusicTheory::Chord;
using orvak::MusicTheory::Key;
using orvak::MusicTheory::PitchClass;

constexpr int numRoots = 13;
constexpr int numChordTypes = 12;

// Addresses only: the constants themselves are built at start-up and must not
// be read while these tables are initialised.
const PitchClass* const rootTable[numRoots] = {
    &PitchClass::none, &PitchClass::C, &PitchClass::Cs, &PitchClass::D, &PitchClass::Ds, &PitchClass::E, &PitchClass::F,
    &PitchClass::Fs,   &PitchClass::G, &PitchClass::Gs, &PitchClass::A, &PitchClass::As, &PitchClass::B,
};

// A type's position is its index in both directions, so moving an entry changes what callers'
// numbers mean.
const Chord::Type* const chordTypeTable[numChordTypes] = {
    &Chord::Type::noChord,
    &Chord::Type::major,
    &Chord::Type::minor,
    &Chord::Type::diminished,
    &Chord::Type::augmented,
    &Chord::Type::majorSeventh,
    &Chord::Type::minorSeventh,
    &Chord::Type::dominantSeventh,
    &Chord::Type::diminishedSeventh,
    &Chord::Type::halfDiminishedSeventh,
    &Chord::Type::majorSixth,
    &Chord::Type::minorSixth,
};
} // namespace

const PitchClass& pitchClassFromIndex(int root)
{
    if (root < -1 || root > 11)
        throw std::invalid_argument("pitchClass");
    // The table starts with none, so root -1 reads slot 0, root 0 (C) slot 1 and root 11 (B) slot
    // 12.
    return *rootTable[root + 1];
}

Chord::Type chordTypeFromIndex(int type)
{
    if (type < 0 || type >= numChordTypes)
        throw std::invalid_argument("chordType");
    return *chordTypeTable[type];
}

Key::Type keyTypeFromIndex(int type)
{
    if (type == 0)
        return Key::Type::major;
    if (type == 1)
        return Key::Type::minor;
    throw std::invalid_argument("keyType");
}

int indexOfPitchClass(const PitchClass& root)
{
    // Slots run one ahead of roots: A matches at slot 10 and gives 9, none at slot 0 gives -1.
    for (int i = 0; i < numRoots; ++i)
        if (root == *rootTable[i])
            return i - 1;
    throw std::invalid_argument("pitchClass");
}

int indexOfChordType(const Chord::Type& type)
{
    for (int i = 0; i < numChordTypes; ++i)
        if (type == *chordTypeTable[i])
            return i;
    throw std::invalid_argument("chordType");
}

int indexOfKeyType(const Key::Type& type)
{
    if (type == Key::Type::major)
        return 0;
    if (type == Key::Type::minor)
        return 1;
    throw std::invalid_argument("keyType");
}

} // namespace PelmoGlobals
