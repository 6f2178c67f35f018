/*
 * Forwards the name and seven numerals unchanged to Mode, whose constructor does the checking; no
 * state is added here.
 */
#include "musictheory/DiatonicScale.h"

#include <utility>

namespace orvak::MusicTheory
{

DiatonicScale::DiatonicScale(std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n4, Numeral n5, Numeral n6,
                             Numeral n7)
    : Mode(std::move(name), n1, n2, n3, n4, n5, n6, n7)
{
}

} // namespace orvak::MusicTheory
