#pragma once

#include "kernels/common/SmallFftShared.h"

// A set's handler tables: the codelets its real FFT selects by order, one
// array per direction, each in four groups. MaxComplexOrder is the set's
// largest complex codelet order.
template <int MaxComplexOrder>
struct RealFftHandlerTables
{
    static constexpr int kRealUnscaled = 0; // real codelets of orders 0-5
    static constexpr int kRealScaled = 6;
    static constexpr int kComplexUnscaled = 12; // complex codelets of orders 0 to MaxComplexOrder
    static constexpr int kComplexScaled = kComplexUnscaled + MaxComplexOrder + 1;
    static constexpr int kEntries = kComplexScaled + MaxComplexOrder + 1;

    smallFftHandler forward[kEntries];
    smallFftHandler inverse[kEntries];
};
