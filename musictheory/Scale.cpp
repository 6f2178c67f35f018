/*
 * Keeps a list of distinct numerals in rising order and builds chords from it by taking every
 * second one. The constructor establishes that order, and comparison relies on the numerals being
 * distinct. getNumeralChord() pairs a root numeral with the type that getChordType() looks up from
 * the intervals.
 */
#include "musictheory/Scale.h"

#include "musictheory/Exception.h"
#include "musictheory/WrapIntoRange.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace orvak::MusicTheory
{

Scale::Scale(std::string scaleName, std::vector<Numeral> scaleNumerals)
    : name(std::move(scaleName)), numerals(std::move(scaleNumerals))
{
    for (std::size_t i = 0; i < numerals.size(); ++i)
    {
        if (std::count(numerals.begin(), numerals.end(), numerals[i]) != 1)
            throw InvalidArgumentException("numerals", "'numerals' contains multiple instances of the same numeral");
        // Compares semitones only, so 3/4 followed by 4/4 is rejected although the two numerals
        // differ.
        if (i > 0 && numerals[i].toInterval() <= numerals[i - 1].toInterval())
            throw InvalidArgumentException("numerals", "'numerals' must be sorted in ascending order");
    }
}

Scale::~Scale() = default;

Numeral Scale::getNumeral(int iIndex) const
{
    if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= numerals.size())
        throw OutOfRangeException("iIndex", "");
    return numerals[static_cast<std::size_t>(iIndex)];
}

bool Scale::operator==(const Scale& other) const
{
    // With equal sizes and no duplicates, finding each numeral of other here proves both sets
    // equal; names play no part.
    if (numerals.size() != other.numerals.size())
        return false;
    for (const Numeral& numeral : other.numerals)
        if (std::find(numerals.begin(), numerals.end(), numeral) == numerals.end())
            return false;
    return true;
}

Chord::Type Scale::getChordType(Numeral::Degree degree, int numNotes) const
{
    const Numeral base = getNumeral(degree - 1);
    std::vector<Interval> intervals;
    // Degree 5 with four notes reads positions 5, 7, 2 and 4, and the first interval is the
    // unison. In a five-note scale, position 7 makes getNumeral() throw OutOfRangeException.
    for (int i = 0; i < numNotes; ++i)
    {
        // Numerals are taken by list position, not by their stored degree.
        const int position = wrapIntoRange(std::int64_t{degree} + 2 * std::int64_t{i}, 1, 7);
        intervals.push_back(base.getIntervalTo(getNumeral(position - 1)));
    }
    const Chord::Type* type = Chord::Type::find(intervals);
    if (type == nullptr)
        throw InvalidArgumentException();
    return *type;
}

NumeralChord Scale::getNumeralChord(Numeral::Degree degree) const
{
    // Four notes, taken in thirds, make the seventh chord.
    return NumeralChord(getNumeral(degree - 1), getChordType(degree, 4));
}

bool Scale::hasDegrees(std::initializer_list<int> degrees) const
{
    if (degrees.size() != numerals.size())
        return false;
    // Walks the numerals in step with the list; the size check above keeps the index in bounds.
    std::size_t i = 0;
    for (int degree : degrees)
        if (numerals[i++].toInterval().getNumber() != Interval::Number(degree))
            return false;
    return true;
}

} // namespace orvak::MusicTheory
