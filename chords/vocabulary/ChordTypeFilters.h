#pragma once

#include "musictheory/Chord.h"

#include <vector>

// Vocabulary filters over the library's chord types, by the interval numbers
// a type holds. A triad is root, third and fifth; a seventh and a sixth add
// the seventh or the sixth; a ninth is root, third, fifth and ninth, with or
// without the seventh.
bool isMajorOrMinor(const orvak::MusicTheory::Chord::Type& type);
bool isTriad(const orvak::MusicTheory::Chord::Type& type);
bool isSeventh(const orvak::MusicTheory::Chord::Type& type);
bool isSixth(const orvak::MusicTheory::Chord::Type& type);
bool isNinth(const orvak::MusicTheory::Chord::Type& type);

// The library's chord types that filter accepts, in the library's order:
// 0 maj and min; 1 the triads; 2 triads and sevenths; 3 triads, sixths and
// sevenths; 4 triads, sevenths and ninths; 5 every type. Raises
// std::invalid_argument "filter" for any other value.
std::vector<const orvak::MusicTheory::Chord::Type*> filterChordTypes(int filter);
