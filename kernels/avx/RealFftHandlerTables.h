#pragma once

#include "kernels/avx/SmallFftShared.h"

// The AVX set's handler tables: the codelets its real FFT selects by order,
// one array per direction, each in four groups.
struct RealFftHandlerTablesAvx
{
    static constexpr int kRealUnscaled = 0; // real codelets of orders 0-5
    static constexpr int kRealScaled = 6;
    static constexpr int kComplexUnscaled = 12; // complex codelets of orders 0-6
    static constexpr int kComplexScaled = 19;
    static constexpr int kEntries = 26;

    smallFftHandler forward[kEntries];
    smallFftHandler inverse[kEntries];
};

extern const RealFftHandlerTablesAvx realFftHandlerTables_avx;
