#pragma once

#include "musictheory/Chord.h"
#include "musictheory/Numeral.h"

namespace orvak::MusicTheory
{

// A chord relative to a tonic: the numeral of its root and its type.
class NumeralChord
{
public:
    NumeralChord(Numeral numeral, Chord::Type type);

    Numeral getNumeral() const;
    const Chord::Type& getType() const;

private:
    Numeral numeral;
    Chord::Type type;
};

} // namespace orvak::MusicTheory
