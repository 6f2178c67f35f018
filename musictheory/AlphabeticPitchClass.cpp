/*
 * Turns a letter's staff position into its semitones above C and its name, compares letters, and
 * steps from one to another around the seven letters. The constructor admits only -1 to 6, so the
 * switches have a case for each value.
 */
#include "musictheory/AlphabeticPitchClass.h"

#include "musictheory/WrapIntoRange.h"

#include <cstdint>

namespace orvak::MusicTheory
{

bool AlphabeticPitchClass::operator==(const AlphabeticPitchClass& other) const
{
    return staffPosition == other.staffPosition;
}

int AlphabeticPitchClass::getNumSemitones() const
{
    switch (staffPosition)
    {
    case -1: return -1;
    case 0: return 0;
    case 1: return 2;
    case 2: return 4;
    case 3: return 5;
    case 4: return 7;
    case 5: return 9;
    case 6: return 11;
    default: throw InternalErrorException("");
    }
}

AlphabeticPitchClass AlphabeticPitchClass::transpose(int numSteps) const
{
    if (*this == none)
        throw InvalidOperationException("Operation is not defined on AlphabeticPitchClass::none.");
    // Added in 64 bits, since staffPosition + numSteps could overflow an int. B (6) up 2 steps is
    // 8, which wraps to 1, D.
    return AlphabeticPitchClass(
        wrapIntoRange(std::int64_t{staffPosition} + numSteps, 0, numAlphabeticPitchClasses - 1));
}

std::string AlphabeticPitchClass::toString() const
{
    switch (staffPosition)
    {
    case -1: return "none";
    case 0: return "C";
    case 1: return "D";
    case 2: return "E";
    case 3: return "F";
    case 4: return "G";
    case 5: return "A";
    case 6: return "B";
    default: throw InternalErrorException("");
    }
}

} // namespace orvak::MusicTheory
