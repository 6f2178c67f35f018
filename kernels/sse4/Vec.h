#pragma once

// The SSE4 set's vector layer: the baseline layer with SSE4.1's blend for
// select, the baseline's vectors by element type (vec::Lanes) and the
// unaligned load across cache lines. For the SSE4 set's ISA objects only.

#ifndef __SSE4_2__
#error "kernels/sse4/Vec.h needs -msse4.2: include it only in the SSE4 set's ISA sources"
#endif

#include "kernels/vec/VecSse2.h"
#include "kernels/vec/VecSse2Lanes.h"

#include <smmintrin.h>

namespace
{
namespace vec
{
using namespace vec_sse2;

// whenSet in the lanes whose mask has its sign bit set, whenClear in the others.
inline Float select(Float mask, Float whenSet, Float whenClear)
{
    return _mm_blendv_ps(whenClear, whenSet, mask);
}

// Whether any bit of the mask is set: SSE4.1's all-zero test.
inline bool anyLaneSet(Float mask)
{
    const __m128i bits = _mm_castps_si128(mask);
    return _mm_testz_si128(bits, bits) == 0;
}

// The load for a source off the 16-byte grid whose vectors may straddle
// cache lines: lddqu, which SSE4.2 processors have.
inline __m128i loadAcrossLines(const void* p)
{
    return _mm_lddqu_si128(static_cast<const __m128i*>(p));
}
} // namespace vec
} // namespace
