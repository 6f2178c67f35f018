#pragma once

// The baseline 4-wide vector layer: SSE2 only, so that a shared body can be
// built for the baseline class too (objects that a processor without SSE3
// runs). The SSE3 and SSE4 layers (kernels/sse3/Vec.h, kernels/sse4/Vec.h)
// extend it; each set's layer is namespace vec. Functions of internal
// linkage only (kernels/CMakeLists.txt).

#include <emmintrin.h>

namespace
{
namespace vec_sse2
{
using Float = __m128;
constexpr int kWidth = 4;
constexpr int kBytes = 16;

inline Float loadAligned(const float* p)
{
    return _mm_load_ps(p);
}

inline Float loadUnaligned(const float* p)
{
    return _mm_loadu_ps(p);
}

inline void storeAligned(float* p, Float x)
{
    _mm_store_ps(p, x);
}

inline void storeUnaligned(float* p, Float x)
{
    _mm_storeu_ps(p, x);
}

inline Float broadcast(float x)
{
    return _mm_set1_ps(x);
}

inline Float broadcastBits(int bits)
{
    return _mm_castsi128_ps(_mm_set1_epi32(bits));
}

inline Float zero()
{
    return _mm_setzero_ps();
}

inline Float add(Float a, Float b)
{
    return _mm_add_ps(a, b);
}

inline Float subtract(Float a, Float b)
{
    return _mm_sub_ps(a, b);
}

inline Float multiply(Float a, Float b)
{
    return _mm_mul_ps(a, b);
}

inline Float divide(Float a, Float b)
{
    return _mm_div_ps(a, b);
}

inline Float minimum(Float a, Float b)
{
    return _mm_min_ps(a, b);
}

inline Float maximum(Float a, Float b)
{
    return _mm_max_ps(a, b);
}

// All ones in the lanes where the ordered comparison holds (false on NaN).
inline Float lessThan(Float a, Float b)
{
    return _mm_cmplt_ps(a, b);
}

inline Float lessOrEqual(Float a, Float b)
{
    return _mm_cmple_ps(a, b);
}

inline Float equal(Float a, Float b)
{
    return _mm_cmpeq_ps(a, b);
}

inline Float bitAnd(Float a, Float b)
{
    return _mm_and_ps(a, b);
}

// ~a & b
inline Float bitAndNot(Float a, Float b)
{
    return _mm_andnot_ps(a, b);
}

inline Float bitOr(Float a, Float b)
{
    return _mm_or_ps(a, b);
}

inline Float bitXor(Float a, Float b)
{
    return _mm_xor_ps(a, b);
}

// Bit i set when lane i's sign bit is.
inline int movemask(Float x)
{
    return _mm_movemask_ps(x);
}

// The two floats of every pair exchanged: (re, im) pairs of complex values
// read as (im, re).
inline Float swapPairs(Float x)
{
    return _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1));
}

// whenSet in the lanes whose mask is all ones, whenClear in the others, by
// bits: the baseline's and the SSE3 set's select.
inline Float selectByBits(Float mask, Float whenSet, Float whenClear)
{
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, whenClear));
}

// Whole vectors of bytes, for the zero fill.
using Bytes = __m128i;

inline void storeBytes(void* p, Bytes x)
{
    _mm_storeu_si128(static_cast<Bytes*>(p), x);
}

inline void storeBytesAligned(void* p, Bytes x)
{
    _mm_store_si128(static_cast<Bytes*>(p), x);
}

// A store that bypasses the caches; aligned.
inline void streamBytes(void* p, Bytes x)
{
    _mm_stream_si128(static_cast<Bytes*>(p), x);
}

inline Bytes zeroBytes()
{
    return _mm_setzero_si128();
}

// The first 16 bytes: all of them.
inline __m128i lowBytes(Bytes x)
{
    return x;
}
} // namespace vec_sse2
} // namespace
