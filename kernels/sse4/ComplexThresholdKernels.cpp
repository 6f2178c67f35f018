// Built with -msse4.2: the shared magnitude replacements and the int16 and
// double magnitude clamps with the SSE4 set's names, and the set's own
// float magnitude clamps by the reciprocal-square-root estimate. Only
// functions of internal linkage besides the declared kernels
// (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ComplexThresholdKernels.h"
#include "kernels/sse4/Vec.h"

#include "kernels/shared/ElementThresholds.inc"

#include "kernels/shared/ComplexThresholds.inc"

namespace
{
// Square sums from 2^-126 up to (not including) +inf have a finite, nonzero
// estimate; others take the exact factor.
constexpr int kClampMinNormalBits = 0x00800000;
constexpr int kClampInfinityBits = 0x7F800000;

struct FloatClampLevels
{
    __m128 level;
    __m128 squared;
    __m128 zeroPairs; // (level, +0) twice: what a zero pair becomes from below
    float levelValue;
};

FloatClampLevels floatClampLevels(const float* pLevel)
{
    const float level = *pLevel;
    return {_mm_set1_ps(level), _mm_set1_ps(level * level), _mm_set_ps(0.0f, level, 0.0f, level), level};
}

// Four pairs, pairs 0 and 1 in a and 2 and 3 in b, clamped as one group;
// returns false, leaving a and b, when no pair is flagged.
template <bool Above>
bool clampMagnitudeGroup(__m128& a, __m128& b, const FloatClampLevels& levels)
{
    const __m128 m = _mm_hadd_ps(_mm_mul_ps(a, a), _mm_mul_ps(b, b));
    const __m128 flags = Above ? _mm_cmplt_ps(levels.squared, m) : _mm_cmplt_ps(m, levels.squared);
    if (_mm_movemask_ps(flags) == 0)
        return false;
    // From below a zero pair has no phase to scale: it is set to (level, 0)
    // after the others are scaled.
    const __m128 zeros = Above ? _mm_setzero_ps() : _mm_cmpeq_ps(m, _mm_setzero_ps());
    const __m128 scaled = _mm_andnot_ps(zeros, flags);
    const __m128 sums = _mm_blendv_ps(levels.squared, m, scaled);
    const __m128 ordinary = _mm_and_ps(_mm_cmpge_ps(sums, _mm_castsi128_ps(_mm_set1_epi32(kClampMinNormalBits))),
                                       _mm_cmplt_ps(sums, _mm_castsi128_ps(_mm_set1_epi32(kClampInfinityBits))));
    if (_mm_movemask_ps(ordinary) == 0xF)
    {
        const __m128 r = _mm_rsqrt_ps(sums);
        const __m128 newton = _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(_mm_mul_ps(sums, r), r));
        const __m128 factors = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), levels.level), r), newton);
        a = _mm_mul_ps(a, _mm_unpacklo_ps(factors, factors));
        b = _mm_mul_ps(b, _mm_unpackhi_ps(factors, factors));
    }
    else
    {
        // No estimate for some M: the flagged pairs by the exact factor with
        // the sums again in double, where finite parts neither overflow nor
        // leave the normal range; the others as they are.
        alignas(16) float pairs[8];
        _mm_store_ps(pairs, a);
        _mm_store_ps(pairs + 4, b);
        const int flagged = _mm_movemask_ps(scaled);
        const double level = levels.levelValue;
        for (int k = 0; k < 4; ++k)
        {
            if ((flagged & (1 << k)) == 0)
                continue;
            const double re = pairs[2 * k];
            const double im = pairs[2 * k + 1];
            const double factor = std::sqrt(level * level / (re * re + im * im));
            pairs[2 * k] = static_cast<float>(re * factor);
            pairs[2 * k + 1] = static_cast<float>(im * factor);
        }
        a = _mm_load_ps(pairs);
        b = _mm_load_ps(pairs + 4);
    }
    if (!Above)
    {
        a = _mm_blendv_ps(a, levels.zeroPairs, _mm_unpacklo_ps(zeros, zeros));
        b = _mm_blendv_ps(b, levels.zeroPairs, _mm_unpackhi_ps(zeros, zeros));
    }
    return true;
}

// One pair as a group of four repeats, so no other pair moves it.
template <bool Above, bool InPlace>
void clampMagnitudePair(const float* pSrc, float* pDst, const FloatClampLevels& levels)
{
    double bits;
    std::memcpy(&bits, pSrc, sizeof bits);
    __m128 a = _mm_castpd_ps(_mm_set1_pd(bits));
    __m128 b = a;
    if (!clampMagnitudeGroup<Above>(a, b, levels) && InPlace)
        return;
    _mm_storel_pi(reinterpret_cast<__m64*>(pDst), a);
}

template <bool Above, bool InPlace, bool AlignedDst>
std::int64_t clampMagnitudeGroups(const float* pSrc, float* pDst, std::int64_t i, std::int64_t end,
                                  const FloatClampLevels& levels)
{
    for (; end - i >= 4; i += 4)
    {
        __m128 a = _mm_loadu_ps(pSrc + 2 * i);
        __m128 b = _mm_loadu_ps(pSrc + 2 * i + 4);
        if (!clampMagnitudeGroup<Above>(a, b, levels) && InPlace)
            continue;
        if (AlignedDst)
        {
            _mm_store_ps(pDst + 2 * i, a);
            _mm_store_ps(pDst + 2 * i + 4, b);
        }
        else
        {
            _mm_storeu_ps(pDst + 2 * i, a);
            _mm_storeu_ps(pDst + 2 * i + 4, b);
        }
    }
    return i;
}

// Single pairs up to the destination's 16-byte boundary (none for a
// destination off the 8-byte grid, which never reaches one), groups of four,
// then single pairs.
template <bool Above, bool InPlace>
void clampMagnitudeFloat(const float* pSrc, float* pDst, int iLength, const FloatClampLevels& levels)
{
    const std::int64_t end = iLength;
    std::int64_t i = 0;
    for (; i < end && (address(pDst + 2 * i) & 8) != 0; ++i)
        clampMagnitudePair<Above, InPlace>(pSrc + 2 * i, pDst + 2 * i, levels);
    if ((address(pDst + 2 * i) & 15) == 0)
        i = clampMagnitudeGroups<Above, InPlace, true>(pSrc, pDst, i, end, levels);
    else
        i = clampMagnitudeGroups<Above, InPlace, false>(pSrc, pDst, i, end, levels);
    for (; i < end; ++i)
        clampMagnitudePair<Above, InPlace>(pSrc + 2 * i, pDst + 2 * i, levels);
}
} // namespace

void replaceBelowComplexInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                                   const std::int16_t* pValue)
{
    replaceMagnitudeInt16<false, MisalignedSource::acrossLines>(pSrc, pDst, iLength, level, pValue);
}

void replaceAboveComplexInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                                   const std::int16_t* pValue)
{
    replaceMagnitudeInt16<true, MisalignedSource::acrossLines>(pSrc, pDst, iLength, level, pValue);
}

void replaceBelowComplexFloat_sse4(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                   const float* pValue)
{
    replaceMagnitudeFloat<false, 2, MisalignedSource::unalignedLoad>(pSrc, pDst, iLength, pLevel, pValue);
}

void replaceAboveComplexFloat_sse4(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                   const float* pValue)
{
    replaceMagnitudeFloat<true, 2, MisalignedSource::unalignedLoad>(pSrc, pDst, iLength, pLevel, pValue);
}

void replaceBelowComplexDoubleInPlace_sse4(double* pSrcDst, int iLength, const double* pLevel, const double* pValue)
{
    replaceMagnitudeDouble<false, 4, true>(pSrcDst, pSrcDst, iLength, pLevel, pValue);
}

void replaceAboveComplexDoubleInPlace_sse4(double* pSrcDst, int iLength, const double* pLevel, const double* pValue)
{
    replaceMagnitudeDouble<true, 4, true>(pSrcDst, pSrcDst, iLength, pLevel, pValue);
}

void replaceBelowComplexDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                    const double* pValue)
{
    replaceMagnitudeDouble<false, 2, false>(pSrc, pDst, iLength, pLevel, pValue);
}

void replaceAboveComplexDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                    const double* pValue)
{
    replaceMagnitudeDouble<true, 2, false>(pSrc, pDst, iLength, pLevel, pValue);
}

void clampMagnitudeComplexInt16_sse4(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                     int iMode)
{
    clampMagnitudeInt16<MisalignedSource::acrossLines>(level, pSrc, pDst, iLength, iMode != 0);
}

void clampMagnitudeComplexFloatInPlace_sse4(const float* pLevel, float* pSrcDst, int iLength, int iMode)
{
    const FloatClampLevels levels = floatClampLevels(pLevel);
    if (iMode == 1)
        clampMagnitudeFloat<true, true>(pSrcDst, pSrcDst, iLength, levels);
    else
        clampMagnitudeFloat<false, true>(pSrcDst, pSrcDst, iLength, levels);
}

void clampMagnitudeComplexFloat_sse4(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode)
{
    const FloatClampLevels levels = floatClampLevels(pLevel);
    if (iMode == 1)
        clampMagnitudeFloat<true, false>(pSrc, pDst, iLength, levels);
    else
        clampMagnitudeFloat<false, false>(pSrc, pDst, iLength, levels);
}

// From below a zero pair becomes (level, +0), its imaginary part cleared.
void clampMagnitudeComplexDouble_sse4(const double* pLevel, const double* pSrc, double* pDst, int iLength, int iMode)
{
    clampMagnitudeDouble<2, ZeroSumPair::levelAndZero>(pLevel, pSrc, pDst, iLength, iMode != 0);
}
