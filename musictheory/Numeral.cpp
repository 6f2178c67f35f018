/*
 * Compares numerals and converts them to intervals.
 */
#include "musictheory/Numeral.h"

namespace orvak::MusicTheory
{

bool Numeral::operator==(const Numeral& other) const
{
    return degree == other.degree && semitones == other.semitones;
}

Interval Numeral::toInterval() const
{
    return Interval(Interval::Number(degree), semitones);
}

Interval Numeral::getIntervalTo(const Numeral& other) const
{
    const int steps = other.degree - degree;
    // Shifts by one away from zero because number 0 means none: 6/9 to 1/0 gives number -6 and -9
    // semitones, wrapped to 3/3.
    Interval interval(Interval::Number(steps >= 0 ? steps + 1 : steps - 1), other.semitones - semitones);
    interval.mapToBaseOctave();
    return interval;
}

} // namespace orvak::MusicTheory
