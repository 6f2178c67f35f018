#pragma once

// The baseline layer's 16-byte vectors by element type, for the bodies whose
// rule is one comparison or one integer operation per element, written once
// for floats, doubles, 16-bit and 32-bit integers
// (kernels/shared/ElementThresholds.inc). Lanes<T> holds T's vector type,
// its element count and the operations the rules need; a set's Vec.h brings
// it into namespace vec. SSE2 only; functions of internal linkage only
// (kernels/CMakeLists.txt).

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
namespace vec_sse2
{
// What every 16-byte vector type shares, by register type: loads and stores
// of whole vectors and the bitwise operations.
enum class LaneKind
{
    floats,
    doubles,
    integers,
};

template <typename T, LaneKind Kind>
struct LaneStorage;

template <typename T>
struct LaneStorage<T, LaneKind::floats>
{
    using Element = T;
    using Vector = __m128;
    static Vector loadAligned(const T* p) { return _mm_load_ps(reinterpret_cast<const float*>(p)); }
    static Vector loadUnaligned(const T* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); }
    static Vector fromBytes(__m128i x) { return _mm_castsi128_ps(x); }
    static void storeAligned(T* p, Vector x) { _mm_store_ps(reinterpret_cast<float*>(p), x); }
    static void storeUnaligned(T* p, Vector x) { _mm_storeu_ps(reinterpret_cast<float*>(p), x); }
    static __m128i bits(Vector x) { return _mm_castps_si128(x); }
    static Vector bitAnd(Vector a, Vector b) { return _mm_and_ps(a, b); }
    static Vector bitAndNot(Vector a, Vector b) { return _mm_andnot_ps(a, b); } // ~a & b
    static Vector bitOr(Vector a, Vector b) { return _mm_or_ps(a, b); }
    static Vector bitXor(Vector a, Vector b) { return _mm_xor_ps(a, b); }
};

template <typename T>
struct LaneStorage<T, LaneKind::doubles>
{
    using Element = T;
    using Vector = __m128d;
    static Vector loadAligned(const T* p) { return _mm_load_pd(reinterpret_cast<const double*>(p)); }
    static Vector loadUnaligned(const T* p) { return _mm_loadu_pd(reinterpret_cast<const double*>(p)); }
    static Vector fromBytes(__m128i x) { return _mm_castsi128_pd(x); }
    static void storeAligned(T* p, Vector x) { _mm_store_pd(reinterpret_cast<double*>(p), x); }
    static void storeUnaligned(T* p, Vector x) { _mm_storeu_pd(reinterpret_cast<double*>(p), x); }
    static __m128i bits(Vector x) { return _mm_castpd_si128(x); }
    static Vector bitAnd(Vector a, Vector b) { return _mm_and_pd(a, b); }
    static Vector bitAndNot(Vector a, Vector b) { return _mm_andnot_pd(a, b); }
    static Vector bitOr(Vector a, Vector b) { return _mm_or_pd(a, b); }
    static Vector bitXor(Vector a, Vector b) { return _mm_xor_pd(a, b); }
};

template <typename T>
struct LaneStorage<T, LaneKind::integers>
{
    using Element = T;
    using Vector = __m128i;
    static Vector loadAligned(const T* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
    static Vector loadUnaligned(const T* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Vector fromBytes(__m128i x) { return x; }
    static void storeAligned(T* p, Vector x) { _mm_store_si128(reinterpret_cast<__m128i*>(p), x); }
    static void storeUnaligned(T* p, Vector x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
    static __m128i bits(Vector x) { return x; }
    static Vector bitAnd(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static Vector bitAndNot(Vector a, Vector b) { return _mm_andnot_si128(a, b); }
    static Vector bitOr(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static Vector bitXor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
};

// Lanes<T>: T's vector and its comparisons. lessThan and lessOrEqual give
// all ones where they hold; for floating point they are ordered (false on
// NaN), for the integers signed.
template <typename T>
struct Lanes;

template <>
struct Lanes<float> : LaneStorage<float, LaneKind::floats>
{
    static constexpr int kCount = 4;
    static Vector broadcast(float x) { return _mm_set1_ps(x); }
    static Vector zero() { return _mm_setzero_ps(); }
    static Vector subtract(Vector a, Vector b) { return _mm_sub_ps(a, b); }
    static Vector lessThan(Vector a, Vector b) { return _mm_cmplt_ps(a, b); }
    static Vector lessOrEqual(Vector a, Vector b) { return _mm_cmple_ps(a, b); }
    // The sign bit of every lane.
    static Vector signBits() { return _mm_castsi128_ps(_mm_set1_epi32(INT32_MIN)); }
};

template <>
struct Lanes<double> : LaneStorage<double, LaneKind::doubles>
{
    static constexpr int kCount = 2;
    static Vector broadcast(double x) { return _mm_set1_pd(x); }
    static Vector zero() { return _mm_setzero_pd(); }
    static Vector subtract(Vector a, Vector b) { return _mm_sub_pd(a, b); }
    static Vector lessThan(Vector a, Vector b) { return _mm_cmplt_pd(a, b); }
    static Vector lessOrEqual(Vector a, Vector b) { return _mm_cmple_pd(a, b); }
    // The sign bit of every lane.
    static Vector signBits() { return _mm_castsi128_pd(_mm_set1_epi64x(INT64_MIN)); }
};

template <>
struct Lanes<std::int16_t> : LaneStorage<std::int16_t, LaneKind::integers>
{
    static constexpr int kCount = 8;
    static Vector broadcast(std::int16_t x) { return _mm_set1_epi16(x); }
    static Vector zero() { return _mm_setzero_si128(); }
    static Vector subtract(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
    static Vector lessThan(Vector a, Vector b) { return _mm_cmplt_epi16(a, b); }
    static Vector lessOrEqual(Vector a, Vector b) { return _mm_xor_si128(_mm_cmpgt_epi16(a, b), _mm_set1_epi32(-1)); }
    static Vector minimum(Vector a, Vector b) { return _mm_min_epi16(a, b); }
    static Vector maximum(Vector a, Vector b) { return _mm_max_epi16(a, b); }
    static Vector negativeMask(Vector x) { return _mm_srai_epi16(x, 15); }
    static Vector subtractSaturated(Vector a, Vector b) { return _mm_subs_epi16(a, b); }
    static Vector addUnsignedSaturated(Vector a, Vector b) { return _mm_adds_epu16(a, b); }
    static Vector subtractUnsignedSaturated(Vector a, Vector b) { return _mm_subs_epu16(a, b); }
};

template <>
struct Lanes<std::int32_t> : LaneStorage<std::int32_t, LaneKind::integers>
{
    static constexpr int kCount = 4;
    static Vector broadcast(std::int32_t x) { return _mm_set1_epi32(x); }
    static Vector zero() { return _mm_setzero_si128(); }
    static Vector subtract(Vector a, Vector b) { return _mm_sub_epi32(a, b); }
    static Vector lessThan(Vector a, Vector b) { return _mm_cmplt_epi32(a, b); }
    static Vector lessOrEqual(Vector a, Vector b) { return _mm_xor_si128(_mm_cmpgt_epi32(a, b), _mm_set1_epi32(-1)); }
    static Vector equal(Vector a, Vector b) { return _mm_cmpeq_epi32(a, b); }
    static Vector negativeMask(Vector x) { return _mm_srai_epi32(x, 31); }
};

// Whether two vectors differ in any bit.
inline bool bitsDiffer(__m128i a, __m128i b)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) != 0xFFFF;
}
} // namespace vec_sse2
} // namespace
