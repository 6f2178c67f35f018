#include "musictheory/PitchClass.h"

#include "musictheory/Interval.h"
#include "musictheory/WrapIntoRange.h"

#include <cstdint>

namespace orvak::MusicTheory
{

bool PitchClass::operator==(const PitchClass& other) const
{
    return letter == other.letter && accidental == other.accidental;
}

int PitchClass::getNumSemitones() const
{
    return wrapIntoRange(std::int64_t{letter.getNumSemitones()} + accidental, 0, 11);
}

PitchClass PitchClass::transpose(const Interval& interval) const
{
    const AlphabeticPitchClass newLetter = letter.transpose(interval.getNumber().getNumSteps());
    const int target =
        wrapIntoRange(std::int64_t{letter.getNumSemitones()} + interval.getNumSemitones() + accidental, 0, 11);
    // A tritone above the letter is written as six sharps, never six flats.
    return PitchClass(newLetter, wrapIntoRange(target - newLetter.getNumSemitones(), -5, 6));
}

std::string PitchClass::toString() const
{
    std::string text = letter.toString();
    // Unsigned, so that the most negative accidental has a magnitude.
    const unsigned count = accidental < 0 ? 0u - static_cast<unsigned>(accidental) : static_cast<unsigned>(accidental);
    text.append(count, accidental < 0 ? 'b' : '#');
    return text;
}

} // namespace orvak::MusicTheory
