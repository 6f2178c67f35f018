#pragma once

#include "musictheory/Scale.h"

#include <string>

namespace orvak::MusicTheory
{

// A scale of five numerals on the degrees 1, 2, 3, 5, 6 in order.
class PentatonicScale : public Scale
{
public:
    // The scale checks run first; then throws InvalidArgumentException
    // unless the degrees are 1, 2, 3, 5, 6 in argument order.
    PentatonicScale(std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n5, Numeral n6);

    static const PentatonicScale major;
    static const PentatonicScale minor;
};

} // namespace orvak::MusicTheory
