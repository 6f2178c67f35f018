/*
 * Does the arithmetic on spelled intervals, wrapping number and semitones separately so that the
 * spelling survives. Interval numbers count from one, so they become zero-based steps before any
 * wrapping.
 */
#include "musictheory/Interval.h"

#include "musictheory/AlphabeticPitchClass.h"
#include "musictheory/Exception.h"
#include "musictheory/WrapIntoRange.h"

namespace orvak::MusicTheory
{

bool Interval::Number::operator==(const Number& other) const
{
    return value == other.value;
}

int Interval::Number::getNumSteps() const
{
    // Moves one towards zero on either side, so 1 and -1 both span no steps.
    if (value > 0)
        return value - 1;
    if (value < 0)
        return value + 1;
    return 0;
}

void Interval::Number::mapToBaseOctave()
{
    if (*this == none)
        throw InvalidOperationException("mapToBaseOctave() is not allowed on Interval::Number::none");
    // Wraps the steps, then adds the one back: -3 is -2 steps, wraps to 5 and becomes 6.
    value = wrapIntoRange(getNumSteps(), 0, numAlphabeticPitchClasses - 1) + 1;
}

Interval::Number Interval::getNumber() const
{
    return number;
}

int Interval::getNumSemitones() const
{
    return semitones;
}

bool Interval::operator==(const Interval& other) const
{
    return number == other.number && semitones == other.semitones;
}

bool Interval::operator<(const Interval& other) const
{
    return semitones < other.semitones;
}

bool Interval::operator<=(const Interval& other) const
{
    return semitones <= other.semitones;
}

void Interval::mapToBaseOctave()
{
    // Goes first because it can throw, while semitones is still unchanged.
    number.mapToBaseOctave();
    semitones = wrapIntoRange(semitones, 0, 11);
}

} // namespace orvak::MusicTheory
