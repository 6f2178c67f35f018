#pragma once

#include "musictheory/Chord.h"
#include "musictheory/Key.h"
#include "musictheory/PitchClass.h"

// The public indices of chords and keys and the music-theory values behind
// them: roots -1 (none) and 0..11 spelled with sharps (C, C#, ..., B); chord
// types 0..11 for N, maj, min, dim, aug, maj7, min7, 7, dim7, hdim7, maj6,
// min6; key types 0 "maj" and 1 "min". Each conversion raises
// std::invalid_argument naming the offending parameter: "pitchClass",
// "chordType" or "keyType".
namespace PelmoGlobals
{

const orvak::MusicTheory::PitchClass& pitchClassFromIndex(int root);
orvak::MusicTheory::Chord::Type chordTypeFromIndex(int type);
orvak::MusicTheory::Key::Type keyTypeFromIndex(int type);

// The first index whose value equals the given one: roots by spelling, so
// Db has no index; chord types as interval sets; key types by name and scale.
int indexOfPitchClass(const orvak::MusicTheory::PitchClass& root);
int indexOfChordType(const orvak::MusicTheory::Chord::Type& type);
int indexOfKeyType(const orvak::MusicTheory::Key::Type& type);

} // namespace PelmoGlobals
