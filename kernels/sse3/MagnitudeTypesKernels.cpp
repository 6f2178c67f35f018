// Built with -msse3: the shared double magnitudes with the SSE3 set's
// names, and the set's own float magnitudes of split and int16 pairs by the
// reciprocal-square-root estimate. Only functions of internal linkage
// besides the declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/MagnitudeTypesKernels.h"
#include "kernels/sse3/Vec.h"

#include "kernels/common/MagnitudeDouble.inc"

#include <cstring>

namespace
{
constexpr int kSplitMinNormalBits = 0x00800000;
constexpr int kSplitInfinityBits = 0x7F800000;

// g * 0.5 * (3 - r * g) with g = q * r, r the estimate of the lanes' q, or
// of substitute where q is 0, whose result so is exactly 0.
__m128 estimateMagnitudes(__m128 q, float substitute)
{
    const __m128 zeros = _mm_cmpeq_ps(q, _mm_setzero_ps());
    const __m128 input = _mm_or_ps(_mm_andnot_ps(zeros, q), _mm_and_ps(zeros, _mm_set1_ps(substitute)));
    const __m128 r = _mm_rsqrt_ps(input);
    const __m128 g = _mm_mul_ps(q, r);
    return _mm_mul_ps(_mm_mul_ps(g, _mm_set1_ps(0.5f)), _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(r, g)));
}

// Whether the estimate serves every lane: none infinite, none above 0 and
// below 2^-126.
bool estimable(__m128 q)
{
    const __m128 tiny = _mm_and_ps(_mm_cmpgt_ps(q, _mm_setzero_ps()),
                                   _mm_cmplt_ps(q, _mm_castsi128_ps(_mm_set1_epi32(kSplitMinNormalBits))));
    const __m128 infinite = _mm_cmpeq_ps(q, _mm_castsi128_ps(_mm_set1_epi32(kSplitInfinityBits)));
    return _mm_movemask_ps(_mm_or_ps(tiny, infinite)) == 0;
}

// A source read aligned on the 16-byte grid, by the ordinary unaligned load
// on the 8-byte grid, and by lddqu off it.
__m128 loadSplitSource(const float* p)
{
    const std::uintptr_t offset = address(p) & 15;
    if (offset == 0)
        return _mm_load_ps(p);
    if ((offset & 7) == 0)
        return _mm_loadu_ps(p);
    return _mm_castsi128_ps(vec::loadAcrossLines(p));
}

__m128 splitSquareSums(const float* pRe, const float* pIm, std::int64_t i)
{
    const __m128 re = loadSplitSource(pRe + i);
    const __m128 im = loadSplitSource(pIm + i);
    return _mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
}

__m128 splitMagnitudes(__m128 q)
{
    return estimable(q) ? estimateMagnitudes(q, 3.0f) : _mm_sqrt_ps(q);
}

// The count (1..4) elements from i as one group, the other lanes (1, 1).
void splitMagnitudePartial(const float* pRe, const float* pIm, float* pDst, std::int64_t i, int count)
{
    alignas(16) float re[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    alignas(16) float im[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count);
    std::memcpy(re, pRe + i, bytes);
    std::memcpy(im, pIm + i, bytes);
    alignas(16) float out[4];
    _mm_store_ps(out, splitMagnitudes(splitSquareSums(re, im, 0)));
    std::memcpy(pDst + i, out, bytes);
}

template <bool AlignedDst>
std::int64_t splitMagnitudeGroups(const float* pRe, const float* pIm, float* pDst, std::int64_t i, std::int64_t end)
{
    for (; end - i >= 8; i += 8)
    {
        const __m128 q0 = splitSquareSums(pRe, pIm, i);
        const __m128 q1 = splitSquareSums(pRe, pIm, i + 4);
        __m128 low;
        __m128 high;
        if (estimable(q0) && estimable(q1))
        {
            low = estimateMagnitudes(q0, 3.0f);
            high = estimateMagnitudes(q1, 3.0f);
        }
        else
        {
            low = _mm_sqrt_ps(q0);
            high = _mm_sqrt_ps(q1);
        }
        if (AlignedDst)
        {
            _mm_store_ps(pDst + i, low);
            _mm_store_ps(pDst + i + 4, high);
        }
        else
        {
            _mm_storeu_ps(pDst + i, low);
            _mm_storeu_ps(pDst + i + 4, high);
        }
    }
    return i;
}

// q of four int16 pairs, exact, as floats: the wrapped 2^31 made positive.
__m128 int16SquareSums(__m128i pairs)
{
    const __m128 q = _mm_cvtepi32_ps(_mm_madd_epi16(pairs, pairs));
    return _mm_and_ps(q, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}

__m128 int16Magnitudes(__m128i pairs)
{
    const __m128 q = int16SquareSums(pairs);
    return estimateMagnitudes(q, 0.5f);
}

void int16MagnitudeOne(const std::int16_t* pSrc, float* pDst, std::int64_t i)
{
    std::int32_t pair;
    std::memcpy(&pair, pSrc + 2 * i, sizeof pair);
    storeElement(pDst, i, _mm_cvtss_f32(int16Magnitudes(_mm_cvtsi32_si128(pair))));
}

template <bool AlignedDst, bool AlignedSrc>
std::int64_t int16MagnitudeGroups(const std::int16_t* pSrc, float* pDst, std::int64_t i, std::int64_t end)
{
    for (; end - i >= 8; i += 8)
    {
        const std::int16_t* s = pSrc + 2 * i;
        const __m128i a = AlignedSrc ? _mm_load_si128(reinterpret_cast<const __m128i*>(s)) : vec::loadAcrossLines(s);
        const __m128i b =
            AlignedSrc ? _mm_load_si128(reinterpret_cast<const __m128i*>(s + 8)) : vec::loadAcrossLines(s + 8);
        if (AlignedDst)
        {
            _mm_store_ps(pDst + i, int16Magnitudes(a));
            _mm_store_ps(pDst + i + 4, int16Magnitudes(b));
        }
        else
        {
            _mm_storeu_ps(pDst + i, int16Magnitudes(a));
            _mm_storeu_ps(pDst + i + 4, int16Magnitudes(b));
        }
    }
    return i;
}
} // namespace

void computeMagnitudeSplitDouble_sse3(const double* pRe, const double* pIm, double* pDst, int iLength)
{
    magnitudeSplitDouble(pRe, pIm, pDst, iLength);
}

void computeMagnitudeComplexDouble_sse3(const double* pSrc, double* pDst, int iLength)
{
    magnitudeComplexDouble(pSrc, pDst, iLength);
}

void computeMagnitudeSplit_sse3(const float* pRe, const float* pIm, float* pDst, int iLength)
{
    const std::int64_t end = iLength;
    std::int64_t i = 0;
    for (; i < end && (address(pDst + i) & 12) != 0; ++i)
        splitMagnitudePartial(pRe, pIm, pDst, i, 1);
    if ((address(pDst + i) & 15) == 0)
        i = splitMagnitudeGroups<true>(pRe, pIm, pDst, i, end);
    else
        i = splitMagnitudeGroups<false>(pRe, pIm, pDst, i, end);
    for (int piece = 4; piece >= 1; piece /= 2)
    {
        if (end - i >= piece)
        {
            splitMagnitudePartial(pRe, pIm, pDst, i, piece);
            i += piece;
        }
    }
}

void computeMagnitudeComplexInt16_sse3(const std::int16_t* pSrc, float* pDst, int iLength)
{
    const std::int64_t end = iLength;
    std::int64_t i = 0;
    for (; i < end && (address(pDst + i) & 12) != 0; ++i)
        int16MagnitudeOne(pSrc, pDst, i);
    if ((address(pDst + i) & 15) != 0)
        i = int16MagnitudeGroups<false, false>(pSrc, pDst, i, end);
    else if ((address(pSrc + 2 * i) & 15) != 0)
        i = int16MagnitudeGroups<true, false>(pSrc, pDst, i, end);
    else
        i = int16MagnitudeGroups<true, true>(pSrc, pDst, i, end);
    for (; i < end; ++i)
        int16MagnitudeOne(pSrc, pDst, i);
}
