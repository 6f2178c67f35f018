#pragma once

// The AVX set's vector layer: 8-wide single-precision wrappers over __m256,
// functions of internal linkage only (kernels/CMakeLists.txt). For the AVX
// set's ISA objects only.

#ifndef __AVX__
#error "kernels/avx/Vec.h needs -mavx: include it only in the AVX set's ISA sources"
#endif

#include <immintrin.h>

namespace
{
namespace vec
{
using Float = __m256;
constexpr int kWidth = 8;
constexpr int kBytes = 32;

inline Float loadAligned(const float* p)
{
    return _mm256_load_ps(p);
}

inline Float loadUnaligned(const float* p)
{
    return _mm256_loadu_ps(p);
}

inline void storeAligned(float* p, Float x)
{
    _mm256_store_ps(p, x);
}

inline void storeUnaligned(float* p, Float x)
{
    _mm256_storeu_ps(p, x);
}

inline Float broadcast(float x)
{
    return _mm256_set1_ps(x);
}

inline Float broadcastBits(int bits)
{
    return _mm256_castsi256_ps(_mm256_set1_epi32(bits));
}

inline Float zero()
{
    return _mm256_setzero_ps();
}

inline Float add(Float a, Float b)
{
    return _mm256_add_ps(a, b);
}

inline Float subtract(Float a, Float b)
{
    return _mm256_sub_ps(a, b);
}

inline Float multiply(Float a, Float b)
{
    return _mm256_mul_ps(a, b);
}

inline Float divide(Float a, Float b)
{
    return _mm256_div_ps(a, b);
}

inline Float minimum(Float a, Float b)
{
    return _mm256_min_ps(a, b);
}

inline Float maximum(Float a, Float b)
{
    return _mm256_max_ps(a, b);
}

// All ones in the lanes where the ordered comparison holds (false on NaN).
inline Float lessThan(Float a, Float b)
{
    return _mm256_cmp_ps(a, b, _CMP_LT_OQ);
}

inline Float lessOrEqual(Float a, Float b)
{
    return _mm256_cmp_ps(a, b, _CMP_LE_OQ);
}

inline Float equal(Float a, Float b)
{
    return _mm256_cmp_ps(a, b, _CMP_EQ_OQ);
}

inline Float bitAnd(Float a, Float b)
{
    return _mm256_and_ps(a, b);
}

// ~a & b
inline Float bitAndNot(Float a, Float b)
{
    return _mm256_andnot_ps(a, b);
}

inline Float bitOr(Float a, Float b)
{
    return _mm256_or_ps(a, b);
}

inline Float bitXor(Float a, Float b)
{
    return _mm256_xor_ps(a, b);
}

// Bit i set when lane i's sign bit is.
inline int movemask(Float x)
{
    return _mm256_movemask_ps(x);
}

// The two floats of every pair exchanged: (re, im) pairs of complex values
// read as (im, re).
inline Float swapPairs(Float x)
{
    return _mm256_permute_ps(x, _MM_SHUFFLE(2, 3, 0, 1));
}

// Whole vectors of bytes, for the zero, fill and copy kernels.
using Bytes = __m256i;

inline Bytes loadBytes(const void* p)
{
    return _mm256_loadu_si256(static_cast<const Bytes*>(p));
}

inline Bytes loadBytesAligned(const void* p)
{
    return _mm256_load_si256(static_cast<const Bytes*>(p));
}

inline void storeBytes(void* p, Bytes x)
{
    _mm256_storeu_si256(static_cast<Bytes*>(p), x);
}

inline void storeBytesAligned(void* p, Bytes x)
{
    _mm256_store_si256(static_cast<Bytes*>(p), x);
}

// A store that bypasses the caches; aligned.
inline void streamBytes(void* p, Bytes x)
{
    _mm256_stream_si256(static_cast<Bytes*>(p), x);
}

inline Bytes zeroBytes()
{
    return _mm256_setzero_si256();
}

inline Bytes broadcastInt32(int x)
{
    return _mm256_set1_epi32(x);
}

inline Bytes broadcastInt16(short x)
{
    return _mm256_set1_epi16(x);
}

inline Bytes broadcastInt8(char x)
{
    return _mm256_set1_epi8(x);
}

// The first 16 bytes.
inline __m128i lowBytes(Bytes x)
{
    return _mm256_castsi256_si128(x);
}

// whenSet in the lanes whose mask has its sign bit set, whenClear in the
// others. GCC 12 turns the blend intrinsic into a selection that it can lower
// only lane by lane without AVX2, so the one instruction is written out.
inline Float select(Float mask, Float whenSet, Float whenClear)
{
    Float blended;
    asm("vblendvps %3, %2, %1, %0" : "=x"(blended) : "x"(whenClear), "x"(whenSet), "x"(mask));
    return blended;
}

// The same on four lanes.
inline __m128 select(__m128 mask, __m128 whenSet, __m128 whenClear)
{
    __m128 blended;
    asm("vblendvps %3, %2, %1, %0" : "=x"(blended) : "x"(whenClear), "x"(whenSet), "x"(mask));
    return blended;
}

inline __m128i select(__m128 mask, __m128i whenSet, __m128i whenClear)
{
    return _mm_castps_si128(select(mask, _mm_castsi128_ps(whenSet), _mm_castsi128_ps(whenClear)));
}
} // namespace vec
} // namespace
