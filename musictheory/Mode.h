#pragma once

#include "musictheory/Scale.h"

#include <string>

namespace orvak::MusicTheory
{

// A scale of seven numerals on the degrees 1 to 7 in order.
class Mode : public Scale
{
public:
    // The scale checks run first; then throws InvalidArgumentException
    // unless the degrees are 1, 2, ..., 7 in argument order.
    Mode(std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n4, Numeral n5, Numeral n6, Numeral n7);

    static const Mode ionian;
    static const Mode dorian;
    static const Mode phrygian;
    static const Mode lydian;
    static const Mode mixolydian;
    static const Mode aeolian;
    static const Mode locrian;
};

} // namespace orvak::MusicTheory
