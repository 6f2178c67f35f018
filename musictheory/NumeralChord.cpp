/*
 * Stores a root numeral with a chord type, without checking one against the other; getType()
 * returns a reference into this object.
 */
#include "musictheory/NumeralChord.h"

#include <utility>

namespace orvak::MusicTheory
{

NumeralChord::NumeralChord(Numeral rootNumeral, Chord::Type chordType)
    : numeral(rootNumeral), type(std::move(chordType))
{
}

Numeral NumeralChord::getNumeral() const
{
    return numeral;
}

const Chord::Type& NumeralChord::getType() const
{
    return type;
}

} // namespace orvak::MusicTheory
