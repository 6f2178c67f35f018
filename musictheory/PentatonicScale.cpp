/*
 * Builds a five-note scale, then rejects one whose numerals rise correctly but use other degrees,
 * such as a fourth.
 */
#include "musictheory/PentatonicScale.h"

#include "musictheory/Exception.h"

#include <utility>

namespace orvak::MusicTheory
{

PentatonicScale::PentatonicScale(std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n5, Numeral n6)
    : Scale(std::move(name), {n1, n2, n3, n5, n6})
{
    if (!hasDegrees({1, 2, 3, 5, 6}))
        throw InvalidArgumentException();
}

} // namespace orvak::MusicTheory
