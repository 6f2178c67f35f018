/*
 * Classifies chord types by how many intervals they hold and which interval numbers occur, and
 * collects the library types that a filter value admits. The class tests work on numbers, not on
 * semitones, so they ignore an interval's quality.
 */
#include "chords/vocabulary/ChordTypeFilters.h"

#include <stdexcept>

using orvak::MusicTheory::Chord;
using orvak::MusicTheory::Interval;

namespace
{
// Exactly count intervals, one of them the unison, and the triad's third and
// fifth among them.
bool hasTriadWith(const Chord::Type& type, int count)
{
    // The exact count keeps the classes apart: a seventh chord also contains a third and a fifth,
    // but its four intervals fail a count of 3.
    return type.getNumIntervals() == count && type.containsNumber(Interval::Number::unison) &&
           type.containsNumber(Interval::Number::third) && type.containsNumber(Interval::Number::fifth);
}

bool accepts(int filter, const Chord::Type& type)
{
    switch (filter)
    {
    case 0: return isMajorOrMinor(type);
    case 1: return isTriad(type);
    case 2: return isTriad(type) || isSeventh(type);
    case 3: return isTriad(type) || isSixth(type) || isSeventh(type);
    case 4: return isTriad(type) || isSeventh(type) || isNinth(type);
    // Only 5 arrives here, since filterChordTypes rejects values outside 0 to 5 first.
    default: return true;
    }
}
} // namespace

bool isMajorOrMinor(const Chord::Type& type)
{
    return type == Chord::Type::major || type == Chord::Type::minor;
}

bool isTriad(const Chord::Type& type)
{
    return hasTriadWith(type, 3);
}

bool isSeventh(const Chord::Type& type)
{
    return hasTriadWith(type, 4) && type.containsNumber(Interval::Number::seventh);
}

bool isSixth(const Chord::Type& type)
{
    return hasTriadWith(type, 4) && type.containsNumber(Interval::Number::sixth);
}

bool isNinth(const Chord::Type& type)
{
    // C-E-G-D passes the first half, C-E-G-B-D the second.
    return (hasTriadWith(type, 4) && type.containsNumber(Interval::Number::ninth)) ||
           (hasTriadWith(type, 5) && type.containsNumber(Interval::Number::seventh) &&
            type.containsNumber(Interval::Number::ninth));
}

std::vector<const Chord::Type*> filterChordTypes(int filter)
{
    if (filter < 0 || filter > 5)
        throw std::invalid_argument("filter");
    // The pointers refer to the library's own types, so the caller must not delete them.
    std::vector<const Chord::Type*> types;
    for (const Chord::Type* type : orvak::MusicTheory::allChordTypes)
        if (accepts(filter, *type))
            types.push_back(type);
    return types;
}
