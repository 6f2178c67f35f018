/*
 * Adds the degree check that Scale does not make: Scale orders by semitones alone, so 2/1 followed
 * by 2/2 would pass there.
 */
#include "musictheory/Mode.h"

#include "musictheory/Exception.h"

#include <utility>

namespace orvak::MusicTheory
{

Mode::Mode(std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n4, Numeral n5, Numeral n6, Numeral n7)
    : Scale(std::move(name), {n1, n2, n3, n4, n5, n6, n7})
{
    if (!hasDegrees({1, 2, 3, 4, 5, 6, 7}))
        throw InvalidArgumentException();
}

} // namespace orvak::MusicTheory
