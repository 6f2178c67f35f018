/*
 * Builds, compares and looks up the interval sets behind chords. The constructor with intervals
 * enforces unique, ascending entries, and equality relies on that to get by with a one-way test.
 * The lookup takes a raw list that has passed no such check, so it tests more.
 */
#include "musictheory/Chord.h"

#include "musictheory/Exception.h"

#include <algorithm>
#include <utility>

namespace orvak::MusicTheory
{

namespace
{
// Tests set membership only: order and repeats in either list do not matter, and an empty wanted
// list gives true.
bool containsAll(const std::vector<Interval>& container, const std::vector<Interval>& wanted)
{
    for (const Interval& interval : wanted)
        if (std::find(container.begin(), container.end(), interval) == container.end())
            return false;
    return true;
}
} // namespace

Chord::Type::Type(std::string typeName, std::vector<Interval> typeIntervals)
    : name(std::move(typeName)), intervals(std::move(typeIntervals))
{
    if (intervals.size() < 2)
        throw InvalidArgumentException("intervals", "intervals.size() < 2");
    for (std::size_t i = 0; i < intervals.size(); ++i)
    {
        // Counted before the order test, so that a repeated interval gets its own message; the
        // order test would reject it too.
        if (std::count(intervals.begin(), intervals.end(), intervals[i]) != 1)
            throw InvalidArgumentException("intervals", "'intervals' contains multiple instances of the same interval");
        if (intervals[i] < Interval::unison)
            throw InvalidArgumentException("intervals",
                                           "'intervals' contains one or more intervals smaller than Interval::unison");
        // With <=, two intervals of equal size cannot stand side by side: 4/6 followed by 5/6 is
        // refused.
        if (i > 0 && intervals[i] <= intervals[i - 1])
            throw InvalidArgumentException("intervals", "'intervals' should be sorted in ascending order");
    }
}

Chord::Type::Type(std::string typeName) : name(std::move(typeName)) {}

int Chord::Type::getNumIntervals() const
{
    return static_cast<int>(intervals.size());
}

Interval Chord::Type::getInterval(int i) const
{
    return intervals[static_cast<std::size_t>(i)];
}

bool Chord::Type::containsNumber(const Interval::Number& number) const
{
    for (const Interval& interval : intervals)
        if (interval.getNumber() == number)
            return true;
    return false;
}

bool Chord::Type::operator==(const Type& other) const
{
    // A checked type holds no interval twice, so equal counts and one-way
    // containment mean equal sets.
    return intervals.size() == other.intervals.size() && containsAll(other.intervals, intervals);
}

bool Chord::Type::operator!=(const Type& other) const
{
    return !(*this == other);
}

// Returns the address of a constant, which the caller does not own. For {1/0, 1/0, 5/7} against
// "maj" the first containment holds, but the second fails because 3/4 is not in the list.
const Chord::Type* Chord::Type::find(const std::vector<Interval>& wanted)
{
    // The given list is unchecked and may repeat an interval ({1/0, 1/0, 5/7}
    // has as many entries as "maj"), so containment is tested both ways.
    for (const Type* type : allChordTypes)
        if (type->intervals.size() == wanted.size() && containsAll(type->intervals, wanted) &&
            containsAll(wanted, type->intervals))
            return type;
    return nullptr;
}

} // namespace orvak::MusicTheory
