#pragma once

// The SSE3 set's vector layer: the baseline layer, select by bits, a mask
// tested by its sign bits, the baseline's vectors by element type
// (vec::Lanes) and SSE3's unaligned load. For the
// SSE3 set's ISA objects only.

#ifndef __SSE3__
#error "kernels/sse3/Vec.h needs -msse3: include it only in the SSE3 set's ISA sources"
#endif

#include "kernels/vec/VecSse2.h"
#include "kernels/vec/VecSse2Lanes.h"

#include <pmmintrin.h>

namespace
{
namespace vec
{
using namespace vec_sse2;

inline Float select(Float mask, Float whenSet, Float whenClear)
{
    return selectByBits(mask, whenSet, whenClear);
}

// Whether any lane of a comparison mask is set: its sign bits extracted.
inline bool anyLaneSet(Float mask)
{
    return _mm_movemask_ps(mask) != 0;
}

// SSE3's unaligned load (lddqu), for a source off the 16-byte grid whose
// vectors may straddle cache lines.
inline __m128i loadAcrossLines(const void* p)
{
    return _mm_lddqu_si128(static_cast<const __m128i*>(p));
}
} // namespace vec
} // namespace
