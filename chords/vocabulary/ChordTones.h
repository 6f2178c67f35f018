#pragma once

#include "musictheory/Chord.h"

// Whether the first count tones of a and b sound the same, position by
// position. Tones compare as pitch (semitones above C), not by spelling: the
// templates spell their roots with sharps while a key spells its chords as
// its scale does, so A#:maj must match B-flat major. False when count is not
// positive, when either chord has fewer tones or when either has no root.
bool haveSameTones(const orvak::MusicTheory::Chord& a, const orvak::MusicTheory::Chord& b, int count);
