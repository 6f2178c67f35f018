// Baseline code (SSE2): the set's BASE_SOURCES (kernels/CMakeLists.txt). The
// scaled divisions both SSE sets share, and this set's own int16 division.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/Kernels.h"

#include "kernels/sse/ScaledDivisions.inc"

namespace
{
// From this scale factor down the quotient is formed in double.
constexpr int kFirstDoubleScale = -6;
// Beyond this scale factor every quotient of a nonzero divisor is below a
// quarter: it serves larger ones with the same results in every rounding
// mode, and keeps the exponent-field scaling inside the float range.
constexpr int kLastSingleScale = 17;
constexpr int kSingleGroup = 8;
constexpr int kSingleStep = 16;

// The single-precision regime's constants: X adds -s to a float's exponent
// field and one unit in the last place; a zero divisor divides by Z = 2^-s,
// which after X leaves b * 65536.
struct SingleScale
{
    __m128i x;
    __m128 zeroDivisor;
};

// Four quotients b / a * 2^-s from int32 lanes of int16 values: D = a * 65536
// (Z for a zero divisor), r1 = (2 - D*r)*r from the estimate r, q = B*r1
// with B = b * 65536, then X added to q's bits (but to a zero) and the two
// lowest bits cleared; converted.
inline __m128i singleQuotients(__m128i a, __m128i b, const SingleScale& scale, int& zeroDivisors)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128 isZero = _mm_castsi128_ps(_mm_cmpeq_epi32(a, zero));
    zeroDivisors |= _mm_movemask_ps(isZero);
    __m128 d = _mm_cvtepi32_ps(_mm_slli_epi32(a, 16));
    d = _mm_or_ps(_mm_andnot_ps(isZero, d), _mm_and_ps(isZero, scale.zeroDivisor));
    const __m128 r = _mm_rcp_ps(d);
    const __m128 r1 = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(2.0f), _mm_mul_ps(d, r)), r);
    const __m128 q = _mm_mul_ps(_mm_cvtepi32_ps(_mm_slli_epi32(b, 16)), r1);
    const __m128i bits = _mm_castps_si128(q);
    const __m128i isZeroQuotient = _mm_cmpeq_epi32(_mm_slli_epi32(bits, 1), zero);
    const __m128i scaled = _mm_and_si128(_mm_add_epi32(bits, scale.x), _mm_set1_epi32(~3));
    return _mm_cvtps_epi32(
        _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(isZeroQuotient, bits), _mm_andnot_si128(isZeroQuotient, scaled))));
}

inline __m128i singleGroup(__m128i a, __m128i b, const SingleScale& scale, int& zeroDivisors)
{
    __m128i a0;
    __m128i a1;
    __m128i b0;
    __m128i b1;
    widenInt16(a, a0, a1);
    widenInt16(b, b0, b1);
    return _mm_packs_epi32(singleQuotients(a0, b0, scale, zeroDivisors), singleQuotients(a1, b1, scale, zeroDivisors));
}

// count (1 to 8) elements as one group of eight whose spare lanes repeat the
// first element, so that they raise no flag of their own.
void singlePartialGroup(const std::int16_t* pDivisor, const std::int16_t* pDividend, std::int16_t* pDst, int count,
                        const SingleScale& scale, int& zeroDivisors)
{
    alignas(16) std::int16_t a[kSingleGroup];
    alignas(16) std::int16_t b[kSingleGroup];
    const std::size_t bytes = sizeof(std::int16_t) * static_cast<std::size_t>(count);
    std::memcpy(a, pDivisor, bytes);
    std::memcpy(b, pDividend, bytes);
    for (int k = count; k < kSingleGroup; ++k)
    {
        a[k] = a[0];
        b[k] = b[0];
    }
    alignas(16) std::int16_t q[kSingleGroup];
    _mm_store_si128(reinterpret_cast<__m128i*>(q),
                    singleGroup(_mm_load_si128(reinterpret_cast<const __m128i*>(a)),
                                _mm_load_si128(reinterpret_cast<const __m128i*>(b)), scale, zeroDivisors));
    std::memcpy(pDst, q, bytes);
}

template <bool AlignedSources, bool AlignedDestination>
std::int64_t singleSteps(const std::int16_t* pDivisor, const std::int16_t* pDividend, std::int16_t* pDst,
                         std::int64_t i, std::int64_t end, const SingleScale& scale, int& zeroDivisors)
{
    const auto load = [](const std::int16_t* p) {
        const __m128i* v = reinterpret_cast<const __m128i*>(p);
        return AlignedSources ? _mm_load_si128(v) : _mm_loadu_si128(v);
    };
    for (; end - i > kSingleStep; i += kSingleStep)
    {
        for (int half = 0; half < kSingleStep; half += kSingleGroup)
        {
            const __m128i q = singleGroup(load(pDivisor + i + half), load(pDividend + i + half), scale, zeroDivisors);
            __m128i* out = reinterpret_cast<__m128i*>(pDst + i + half);
            if constexpr (AlignedDestination)
                _mm_store_si128(out, q);
            else
                _mm_storeu_si128(out, q);
        }
    }
    return i;
}

int divideInt16Single(const std::int16_t* pDivisor, const std::int16_t* pDividend, std::int16_t* pDst, std::int64_t end,
                      int s)
{
    const int scaleFactor = s < kLastSingleScale ? s : kLastSingleScale;
    const SingleScale scale{_mm_set1_epi32(-scaleFactor * (1 << 23) + 1), _mm_set1_ps(floatPowerOfTwo(-scaleFactor))};
    int zeroDivisors = 0;
    std::int64_t i = 0;
    if ((address(pDst) & 15) != 0)
    {
        const std::int64_t toBoundary = kSingleGroup - static_cast<std::int64_t>((address(pDst) & 15) / 2);
        const int count = static_cast<int>(toBoundary < end ? toBoundary : end);
        singlePartialGroup(pDivisor, pDividend, pDst, count, scale, zeroDivisors);
        i = count;
    }
    const bool alignedSources = ((address(pDivisor + i) | address(pDividend + i)) & 15) == 0;
    if ((address(pDst + i) & 15) != 0)
        i = singleSteps<false, false>(pDivisor, pDividend, pDst, i, end, scale, zeroDivisors);
    else if (!alignedSources)
        i = singleSteps<false, true>(pDivisor, pDividend, pDst, i, end, scale, zeroDivisors);
    else
        i = singleSteps<true, true>(pDivisor, pDividend, pDst, i, end, scale, zeroDivisors);
    if (end - i >= kSingleGroup)
    {
        singlePartialGroup(pDivisor + i, pDividend + i, pDst + i, kSingleGroup, scale, zeroDivisors);
        i += kSingleGroup;
    }
    if (end > i)
        singlePartialGroup(pDivisor + i, pDividend + i, pDst + i, static_cast<int>(end - i), scale, zeroDivisors);
    return zeroDivisors;
}

// The double regime: the correctly rounded b / (a * 2^s), clamped and
// converted.
std::int16_t doubleElement(std::int32_t a, std::int32_t b, double divisorScale, int& zeroDivisors)
{
    if (a == 0)
    {
        zeroDivisors |= 1;
        return zeroDivisorQuotient<std::int16_t>(b);
    }
    return static_cast<std::int16_t>(
        roundToInt32(clamp(static_cast<double>(b) / (static_cast<double>(a) * divisorScale), -32768.0, 32767.0)));
}

// Two quotients: a zero divisor divides by 2^(s - 16), so that its quotient
// b * 2^(16 - s) saturates by the clamp (0 for a zero dividend); the rest
// correctly rounded.
inline __m128i doubleQuotients(__m128i a, __m128i b, __m128d divisorScale, int& zeroDivisors)
{
    const __m128d d = _mm_cvtepi32_pd(a);
    const __m128d isZero = _mm_cmpeq_pd(d, _mm_setzero_pd());
    zeroDivisors |= _mm_movemask_pd(isZero);
    const __m128d safe = _mm_or_pd(_mm_andnot_pd(isZero, d), _mm_and_pd(isZero, _mm_set1_pd(0x1p-16)));
    const __m128d q = _mm_div_pd(_mm_cvtepi32_pd(b), _mm_mul_pd(safe, divisorScale));
    return _mm_cvtpd_epi32(_mm_max_pd(_mm_min_pd(q, _mm_set1_pd(32767.0)), _mm_set1_pd(-32768.0)));
}

int divideInt16Double(const std::int16_t* pDivisor, const std::int16_t* pDividend, std::int16_t* pDst, std::int64_t end,
                      int s)
{
    const double divisorScale = doublePowerOfTwo(s);
    const __m128d scale = _mm_set1_pd(divisorScale);
    int zeroDivisors = 0;
    std::int64_t i = 0;
    for (; i < end && (address(pDst + i) & 15) != 0; ++i)
        storeElement(pDst, i,
                     doubleElement(loadElement(pDivisor, i), loadElement(pDividend, i), divisorScale, zeroDivisors));
    for (; end - i >= 8; i += 8)
    {
        __m128i a[2];
        __m128i b[2];
        widenInt16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pDivisor + i)), a[0], a[1]);
        widenInt16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pDividend + i)), b[0], b[1]);
        __m128i q[2];
        for (int k = 0; k < 2; ++k)
        {
            const __m128i low = doubleQuotients(a[k], b[k], scale, zeroDivisors);
            const __m128i high = doubleQuotients(_mm_shuffle_epi32(a[k], _MM_SHUFFLE(1, 0, 3, 2)),
                                                 _mm_shuffle_epi32(b[k], _MM_SHUFFLE(1, 0, 3, 2)), scale, zeroDivisors);
            q[k] = _mm_unpacklo_epi64(low, high);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pDst + i), _mm_packs_epi32(q[0], q[1]));
    }
    for (; i < end; ++i)
        storeElement(pDst, i,
                     doubleElement(loadElement(pDivisor, i), loadElement(pDividend, i), divisorScale, zeroDivisors));
    return zeroDivisors;
}
} // namespace

int divideInt16Scaled_sse4(const std::int16_t* pDivisor, const std::int16_t* pDividend, std::int16_t* pDst, int iLength,
                           int iScaleFactor)
{
    if (iScaleFactor <= kFirstDoubleScale)
        return divideInt16Double(pDivisor, pDividend, pDst, iLength, iScaleFactor);
    return divideInt16Single(pDivisor, pDividend, pDst, iLength, iScaleFactor);
}
