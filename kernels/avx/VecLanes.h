#pragma once

// The AVX set's 16-byte vectors by element type, for the bodies written once
// for every set with one comparison or one integer operation per element
// (kernels/shared/ElementThresholds.inc, ComplexThresholds.inc): the
// baseline's vec::Lanes in VEX encoding, and lddqu for a source off the
// 16-byte grid. Functions of internal linkage only; for the AVX set's ISA
// objects that use no 32-byte vectors (kernels/avx/Vec.h is the other
// layer, and a source includes one or the other).

#ifndef __AVX__
#error "kernels/avx/VecLanes.h needs -mavx: include it only in the AVX set's ISA sources"
#endif

#include "kernels/vec/VecSse2Lanes.h"

#include <pmmintrin.h>

namespace
{
namespace vec
{
using namespace vec_sse2;

inline __m128i loadAcrossLines(const void* p)
{
    return _mm_lddqu_si128(static_cast<const __m128i*>(p));
}
} // namespace vec
} // namespace
