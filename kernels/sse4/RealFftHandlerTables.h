#pragma once

#include "kernels/avx/SmallFftShared.h"

// The SSE4 set's handler tables: as the AVX set's, without complex order 6.
struct RealFftHandlerTablesSse4
{
    static constexpr int kRealUnscaled = 0; // real codelets of orders 0-5
    static constexpr int kRealScaled = 6;
    static constexpr int kComplexUnscaled = 12; // complex codelets of orders 0-5
    static constexpr int kComplexScaled = 18;
    static constexpr int kEntries = 24;

    smallFftHandler forward[kEntries];
    smallFftHandler inverse[kEntries];
};

extern const RealFftHandlerTablesSse4 realFftHandlerTables_sse4;
