#pragma once

// Steps the SSE sets' scaled integer divisions share: the refined reciprocal
// estimate, the powers of two of a scale factor, and the quotient of a zero
// divisor. SSE2 only; functions of internal linkage only
// (kernels/CMakeLists.txt).

#include <emmintrin.h>

#include <cstdint>

namespace
{
// The quotient b / d from this processor's reciprocal estimate r of d,
// refined to third order: q0 = b*r, e = 1 - d*r, q1 = q0 + e*q0,
// q = (e*e)*q1 + q1, each rounded in this order.
inline __m128 thirdOrderQuotients(__m128 d, __m128 b)
{
    const __m128 r = _mm_rcp_ps(d);
    const __m128 e = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(d, r));
    const __m128 q0 = _mm_mul_ps(b, r);
    const __m128 q1 = _mm_add_ps(q0, _mm_mul_ps(e, q0));
    return _mm_add_ps(_mm_mul_ps(_mm_mul_ps(e, e), q1), q1);
}

// 2^e as a float with a zero mantissa, e in -126..127.
inline float floatPowerOfTwo(int e)
{
    return _mm_cvtss_f32(_mm_castsi128_ps(_mm_cvtsi32_si128((127 + e) << 23)));
}

// 2^e as a double whose biased exponent 1023 + e is clamped to 0..2047:
// 0.0 from e = -1023 down, infinity from e = 1024 up.
inline double doublePowerOfTwo(std::int64_t e)
{
    const std::int64_t biased = e < -1023 ? 0 : (e > 1024 ? 2047 : 1023 + e);
    return _mm_cvtsd_f64(_mm_castsi128_pd(_mm_cvtsi64_si128(biased << 52)));
}

// The integer element types' ranges.
template <typename T>
struct IntegerRange;

template <>
struct IntegerRange<std::int32_t>
{
    static constexpr std::int64_t low = -2147483648ll;
    static constexpr std::int64_t high = 2147483647;
};

template <>
struct IntegerRange<std::int16_t>
{
    static constexpr std::int64_t low = -32768;
    static constexpr std::int64_t high = 32767;
};

template <>
struct IntegerRange<std::uint8_t>
{
    static constexpr std::int64_t low = 0;
    static constexpr std::int64_t high = 255;
};

// A zero divisor's quotient in T: 0 for a zero dividend, else the end of
// T's range on the dividend's side.
template <typename T>
T zeroDivisorQuotient(std::int64_t dividend)
{
    if (dividend == 0)
        return 0;
    return static_cast<T>(dividend > 0 ? IntegerRange<T>::high : IntegerRange<T>::low);
}

template <typename T>
T saturate(std::int64_t x)
{
    return static_cast<T>(x > IntegerRange<T>::high ? IntegerRange<T>::high
                                                    : (x < IntegerRange<T>::low ? IntegerRange<T>::low : x));
}

// Conversions with the current rounding mode.
inline std::int32_t roundToInt32(float x)
{
    return _mm_cvtss_si32(_mm_set_ss(x));
}

inline std::int32_t roundToInt32(double x)
{
    return _mm_cvtsd_si32(_mm_set_sd(x));
}

inline double clamp(double x, double low, double high)
{
    return _mm_cvtsd_f64(_mm_max_sd(_mm_min_sd(_mm_set_sd(x), _mm_set_sd(high)), _mm_set_sd(low)));
}

// Eight int16 as two registers of int32, sign extended.
inline void widenInt16(__m128i x, __m128i& low, __m128i& high)
{
    low = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
    high = _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
}
} // namespace
