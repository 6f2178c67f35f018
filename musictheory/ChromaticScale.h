#pragma once

#include "musictheory/Scale.h"

namespace orvak::MusicTheory
{

// The twelve numerals 1/0, 2/1, 2/2, 3/3, 3/4, 4/5, 4/6, 5/7, 6/8, 6/9, 7/10,
// 7/11, named "chromatic".
class ChromaticScale : public Scale
{
public:
    ChromaticScale();

    static const ChromaticScale chromatic;
};

} // namespace orvak::MusicTheory
