/*
 * Builds the scale that has one numeral for each semitone from 0 to 11, in ascending order.
 */
#include "musictheory/ChromaticScale.h"

namespace orvak::MusicTheory
{

ChromaticScale::ChromaticScale()
    : Scale("chromatic", {Numeral::I, Numeral::bII, Numeral::II, Numeral::bIII, Numeral::III, Numeral::IV,
                          Numeral::sharpIV, Numeral::V, Numeral::bVI, Numeral::VI, Numeral::bVII, Numeral::VII})
{
}

} // namespace orvak::MusicTheory
