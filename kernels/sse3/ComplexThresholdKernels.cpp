// Built with -msse3: the shared magnitude replacements and the int16 and
// double magnitude clamps with the SSE3 set's names, and the set's own
// float magnitude clamps by the reciprocal-square-root estimate. Only
// functions of internal linkage besides the declared kernels
// (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/ComplexThresholdKernels.h"
#include "kernels/sse3/Vec.h"

#include "kernels/common/ElementThresholds.inc"

#include "kernels/common/ComplexThresholds.inc"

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
    float levelValue;
};

// Four pairs, pairs 0 and 1 in a and 2 and 3 in b, clamped as one block;
// returns false, leaving a and b, when no pair is flagged.
template <bool Above>
bool clampMagnitudeBlock(__m128& a, __m128& b, const FloatClampLevels& levels)
{
    const __m128 q = _mm_hadd_ps(_mm_mul_ps(a, a), _mm_mul_ps(b, b));
    __m128 flags = Above ? _mm_cmplt_ps(levels.squared, q) : _mm_cmplt_ps(q, levels.squared);
    if (_mm_movemask_ps(flags) == 0)
        return false;
    if (!Above)
    {
        // A zero pair has no phase: the level goes to its real part and the
        // factor is the unflagged one.
        const __m128 zeros = _mm_cmpeq_ps(q, _mm_setzero_ps());
        const __m128 realLanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, 0, -1));
        const __m128 zeroA = _mm_and_ps(_mm_unpacklo_ps(zeros, zeros), realLanes);
        const __m128 zeroB = _mm_and_ps(_mm_unpackhi_ps(zeros, zeros), realLanes);
        a = _mm_or_ps(_mm_andnot_ps(zeroA, a), _mm_and_ps(zeroA, _mm_add_ps(a, levels.level)));
        b = _mm_or_ps(_mm_andnot_ps(zeroB, b), _mm_and_ps(zeroB, _mm_add_ps(b, levels.level)));
        flags = _mm_andnot_ps(zeros, flags);
    }
    const __m128 sums = _mm_or_ps(_mm_and_ps(flags, q), _mm_andnot_ps(flags, levels.squared));
    const __m128 ordinary =
        _mm_and_ps(_mm_cmpge_ps(sums, _mm_castsi128_ps(_mm_set1_epi32(kClampMinNormalBits))),
                   _mm_cmplt_ps(sums, _mm_castsi128_ps(_mm_set1_epi32(kClampInfinityBits))));
    if (_mm_movemask_ps(ordinary) == 0xF)
    {
        const __m128 r = _mm_rsqrt_ps(sums);
        const __m128 newton = _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(_mm_mul_ps(sums, r), r));
        const __m128 factors = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), levels.level), r), newton);
        a = _mm_mul_ps(a, _mm_unpacklo_ps(factors, factors));
        b = _mm_mul_ps(b, _mm_unpackhi_ps(factors, factors));
        return true;
    }
    // No estimate for some Q: the flagged pairs by the exact factor, the
    // others as they are.
    // The sums again in double, where finite parts neither overflow nor
    // leave the normal range.
    alignas(16) float pairs[8];
    _mm_store_ps(pairs, a);
    _mm_store_ps(pairs + 4, b);
    const int flagged = _mm_movemask_ps(flags);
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
    return true;
}

// The first count (1 or 2) pairs at pSrc as a block of repeats: (p0, p0,
// p0, p0) or (p0, p1, p0, p1).
template <bool Above, bool InPlace>
void clampMagnitudePartial(const float* pSrc, float* pDst, int count, const FloatClampLevels& levels)
{
    alignas(16) float pairs[8];
    std::memcpy(pairs, pSrc, sizeof(float) * 2 * static_cast<std::size_t>(count));
    if (count == 1)
        std::memcpy(pairs + 2, pairs, 2 * sizeof(float));
    std::memcpy(pairs + 4, pairs, 4 * sizeof(float));
    __m128 a = _mm_load_ps(pairs);
    __m128 b = _mm_load_ps(pairs + 4);
    if (!clampMagnitudeBlock<Above>(a, b, levels) && InPlace)
        return;
    _mm_store_ps(pairs, a);
    std::memcpy(pDst, pairs, sizeof(float) * 2 * static_cast<std::size_t>(count));
}

template <bool Above, bool InPlace, bool AlignedDst>
std::int64_t clampMagnitudeBlocks(const float* pSrc, float* pDst, std::int64_t i, std::int64_t end,
                                  const FloatClampLevels& levels)
{
    for (; end - i >= 4; i += 4)
    {
        __m128 a = _mm_loadu_ps(pSrc + 2 * i);
        __m128 b = _mm_loadu_ps(pSrc + 2 * i + 4);
        if (!clampMagnitudeBlock<Above>(a, b, levels) && InPlace)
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

template <bool Above, bool InPlace>
void clampMagnitudeFloat(const float* pSrc, float* pDst, int iLength, const FloatClampLevels& levels)
{
    const std::int64_t end = iLength;
    std::int64_t i = 0;
    if ((address(pSrc) & 15) == 8)
    {
        clampMagnitudePartial<Above, InPlace>(pSrc, pDst, 1, levels);
        i = 1;
    }
    if ((address(pDst + 2 * i) & 15) == 0)
        i = clampMagnitudeBlocks<Above, InPlace, true>(pSrc, pDst, i, end, levels);
    else
        i = clampMagnitudeBlocks<Above, InPlace, false>(pSrc, pDst, i, end, levels);
    if (end - i >= 2)
    {
        clampMagnitudePartial<Above, InPlace>(pSrc + 2 * i, pDst + 2 * i, 2, levels);
        i += 2;
    }
    if (end > i)
        clampMagnitudePartial<Above, InPlace>(pSrc + 2 * i, pDst + 2 * i, 1, levels);
}

FloatClampLevels floatClampLevels(const float* pLevel)
{
    const float level = *pLevel;
    const float squared = level * level;
    return {_mm_set1_ps(level), _mm_set1_ps(squared), level};
}
} // namespace

void clampMagnitudeComplexInt16_sse3(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                     int iMode)
{
    clampMagnitudeInt16<MisalignedSource::acrossLines>(level, pSrc, pDst, iLength, iMode != 0);
}

void clampMagnitudeComplexDouble_sse3(const double* pLevel, const double* pSrc, double* pDst, int iLength, int iMode)
{
    clampMagnitudeDouble<2, ZeroSumPair::levelKeepsImaginary>(pLevel, pSrc, pDst, iLength, iMode != 0);
}

void clampMagnitudeInPlaceComplexFloat_sse3(const float* pLevel, float* pSrcDst, int iLength, int iMode)
{
    const FloatClampLevels levels = floatClampLevels(pLevel);
    if (iMode == 1)
        clampMagnitudeFloat<true, true>(pSrcDst, pSrcDst, iLength, levels);
    else
        clampMagnitudeFloat<false, true>(pSrcDst, pSrcDst, iLength, levels);
}

void clampMagnitudeComplexFloat_sse3(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode)
{
    const FloatClampLevels levels = floatClampLevels(pLevel);
    if (iMode == 1)
        clampMagnitudeFloat<true, false>(pSrc, pDst, iLength, levels);
    else
        clampMagnitudeFloat<false, false>(pSrc, pDst, iLength, levels);
}

void replaceMagnitudeBelowComplexInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                            std::int16_t level, const std::int16_t* pValue)
{
    replaceMagnitudeInt16<false, MisalignedSource::acrossLines>(pSrc, pDst, iLength, level, pValue);
}

void replaceMagnitudeAboveComplexInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                            std::int16_t level, const std::int16_t* pValue)
{
    replaceMagnitudeInt16<true, MisalignedSource::acrossLines>(pSrc, pDst, iLength, level, pValue);
}

void replaceMagnitudeBelowInPlaceComplexDouble_sse3(double* pSrcDst, int iLength, const double* pLevel,
                                                    const double* pValue)
{
    replaceMagnitudeDouble<false, 4, true>(pSrcDst, pSrcDst, iLength, pLevel, pValue);
}

void replaceMagnitudeAboveInPlaceComplexDouble_sse3(double* pSrcDst, int iLength, const double* pLevel,
                                                    const double* pValue)
{
    replaceMagnitudeDouble<true, 4, true>(pSrcDst, pSrcDst, iLength, pLevel, pValue);
}

void replaceMagnitudeBelowComplexDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                             const double* pValue)
{
    replaceMagnitudeDouble<false, 2, false>(pSrc, pDst, iLength, pLevel, pValue);
}

void replaceMagnitudeAboveComplexDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                             const double* pValue)
{
    replaceMagnitudeDouble<true, 2, false>(pSrc, pDst, iLength, pLevel, pValue);
}

void replaceMagnitudeBelowComplexFloat_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                            const float* pValue)
{
    replaceMagnitudeFloat<false, 2, MisalignedSource::unalignedLoad>(pSrc, pDst, iLength, pLevel, pValue);
}

void replaceMagnitudeAboveComplexFloat_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                            const float* pValue)
{
    replaceMagnitudeFloat<true, 2, MisalignedSource::unalignedLoad>(pSrc, pDst, iLength, pLevel, pValue);
}
