#pragma once

#include "musictheory/Mode.h"

#include <string>
#include <vector>

namespace orvak::MusicTheory
{

// A mode that serves as the scale of a key type.
class DiatonicScale : public Mode
{
public:
    // Checked as a Mode.
    DiatonicScale(std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n4, Numeral n5, Numeral n6, Numeral n7);

    static const DiatonicScale major;
    static const DiatonicScale minor;
    static const DiatonicScale harmonicMinor;
    static const DiatonicScale melodicMinor;
};

// "maj", "min", "harmmin", "melomin". Built at start-up: not to be read by
// another file's static initialisation.
extern const std::vector<const DiatonicScale*> allDiatonicScales;

} // namespace orvak::MusicTheory
