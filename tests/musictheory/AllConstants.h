/*
 * Pairs the addresses of library constants with the values they should have, so that a test can
 * loop over a table and compare. The rows hold pointers, so building the tables reads none of the
 * constants and does not depend on which file's start-up code runs first. As inline variables, the
 * tables are single objects shared by the test files that include them. The using-directive stays
 * inside musictheory_test and does not open the library's names to the includer's global scope.
 */
#pragma once

// The pitch-class and interval constants with their expected values, for the
// tests that run over all of them.

#include "musictheory/Interval.h"
#include "musictheory/PitchClass.h"

#include <vector>

namespace musictheory_test
{
using namespace orvak::MusicTheory;

struct SpelledConstant
{
    const PitchClass* constant;
    const char* text;
    // Folded into 0 to 11: Cbb lies two below C at 0 and gives 10, B## lies two above B at 11 and
    // gives 1.
    int semitones;
};

// Every pitch-class constant but none, in declaration order.
inline const std::vector<SpelledConstant> spelledPitchClasses{
    {&PitchClass::Cbb, "Cbb", 10}, {&PitchClass::Cb, "Cb", 11},  {&PitchClass::C, "C", 0},
    {&PitchClass::Cs, "C#", 1},    {&PitchClass::Css, "C##", 2}, {&PitchClass::Dbb, "Dbb", 0},
    {&PitchClass::Db, "Db", 1},    {&PitchClass::D, "D", 2},     {&PitchClass::Ds, "D#", 3},
    {&PitchClass::Dss, "D##", 4},  {&PitchClass::Ebb, "Ebb", 2}, {&PitchClass::Eb, "Eb", 3},
    {&PitchClass::E, "E", 4},      {&PitchClass::Es, "E#", 5},   {&PitchClass::Ess, "E##", 6},
    {&PitchClass::Fbb, "Fbb", 3},  {&PitchClass::Fb, "Fb", 4},   {&PitchClass::F, "F", 5},
    {&PitchClass::Fs, "F#", 6},    {&PitchClass::Fss, "F##", 7}, {&PitchClass::Gbb, "Gbb", 5},
    {&PitchClass::Gb, "Gb", 6},    {&PitchClass::G, "G", 7},     {&PitchClass::Gs, "G#", 8},
    {&PitchClass::Gss, "G##", 9},  {&PitchClass::Abb, "Abb", 7}, {&PitchClass::Ab, "Ab", 8},
    {&PitchClass::A, "A", 9},      {&PitchClass::As, "A#", 10},  {&PitchClass::Ass, "A##", 11},
    {&PitchClass::Bbb, "Bbb", 9},  {&PitchClass::Bb, "Bb", 10},  {&PitchClass::B, "B", 11},
    {&PitchClass::Bs, "B#", 0},    {&PitchClass::Bss, "B##", 1},
};

// Both values are needed to tell constants apart: augmentedFourth and diminishedFifth share 6
// semitones and differ only in number. Compound intervals keep their full size, so majorNinth is 9
// and 14, not 2 and 2.
struct IntervalConstant
{
    const Interval* constant;
    int number;
    int semitones;
};

// Every interval constant, in declaration order.
inline const std::vector<IntervalConstant> allIntervals{
    {&Interval::unison, 1, 0},
    {&Interval::minorSecond, 2, 1},
    {&Interval::majorSecond, 2, 2},
    {&Interval::minorThird, 3, 3},
    {&Interval::majorThird, 3, 4},
    {&Interval::diminishedFourth, 4, 4},
    {&Interval::perfectFourth, 4, 5},
    {&Interval::augmentedFourth, 4, 6},
    {&Interval::diminishedFifth, 5, 6},
    {&Interval::perfectFifth, 5, 7},
    {&Interval::augmentedFifth, 5, 8},
    {&Interval::minorSixth, 6, 8},
    {&Interval::majorSixth, 6, 9},
    {&Interval::diminishedSeventh, 7, 9},
    {&Interval::minorSeventh, 7, 10},
    {&Interval::majorSeventh, 7, 11},
    {&Interval::octave, 8, 12},
    {&Interval::minorNinth, 9, 13},
    {&Interval::majorNinth, 9, 14},
    {&Interval::perfectEleventh, 11, 17},
    {&Interval::augmentedEleventh, 11, 18},
    {&Interval::minorThirteenth, 13, 20},
    {&Interval::majorThirteenth, 13, 21},
};
} // namespace musictheory_test
