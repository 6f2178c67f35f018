#pragma once

#include "musictheory/Chord.h"
#include "musictheory/Numeral.h"
#include "musictheory/NumeralChord.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace orvak::MusicTheory
{

// A named list of numerals, strictly ascending by semitones. Scales compare
// by their numerals; their names play no part.
class Scale
{
public:
    // Throws InvalidArgumentException for "numerals" at the first numeral
    // that occurs more than once or is not above the one before it. An empty
    // list is accepted.
    Scale(std::string name, std::vector<Numeral> numerals);
    virtual ~Scale();

    // The numeral at list position iIndex; throws OutOfRangeException outside
    // the list.
    Numeral getNumeral(int iIndex) const;

    // Same number of numerals, and every numeral of the other scale occurs
    // in this one.
    bool operator==(const Scale& other) const;

    // The chord type of numNotes thirds stacked on degree (every other list
    // position, wrapping after the seventh), found among allChordTypes.
    // Throws OutOfRangeException when the scale lacks a position it needs,
    // InvalidArgumentException when no chord type has the stacked intervals.
    Chord::Type getChordType(Numeral::Degree degree, int numNotes) const;

    // The seventh chord on degree: its numeral and its four-note type.
    NumeralChord getNumeralChord(Numeral::Degree degree) const;

protected:
    // The numerals' degrees are exactly these, in this order.
    bool hasDegrees(std::initializer_list<int> degrees) const;

private:
    std::string name;
    std::vector<Numeral> numerals;
};

} // namespace orvak::MusicTheory
