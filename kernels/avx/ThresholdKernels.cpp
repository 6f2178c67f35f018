// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/ThresholdKernels.h"

#include "kernels/common/KernelHelpers.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
// Kept where level <= x, else the value; the mask is false for a NaN element
// or level, so both are replaced. The blend picks by the mask's sign bits,
// which are its only bits: the same as (x AND mask) OR (value AND NOT mask)
// in one instruction.
__m128 replaceBelow(__m128 x, __m128 level, __m128 value)
{
    return _mm_blendv_ps(value, x, _mm_cmple_ps(level, x));
}

void replaceBelowOne(const float* pSrc, float* pDst, __m128 level, __m128 value)
{
    float x;
    std::memcpy(&x, pSrc, sizeof x);
    x = _mm_cvtss_f32(replaceBelow(_mm_set_ss(x), level, value));
    std::memcpy(pDst, &x, sizeof x);
}

// Eight elements per step while at least eight remain; Aligned* says which
// of the two arrays sit on a 16-byte boundary.
template <bool AlignedDst, bool AlignedSrc>
void replaceBelowBlocks(const float*& pSrc, float*& pDst, int& count, __m128 level, __m128 value)
{
    for (; count >= 8; pSrc += 8, pDst += 8, count -= 8)
    {
        const __m128 x0 = AlignedSrc ? _mm_load_ps(pSrc) : _mm_loadu_ps(pSrc);
        const __m128 x1 = AlignedSrc ? _mm_load_ps(pSrc + 4) : _mm_loadu_ps(pSrc + 4);
        const __m128 y0 = replaceBelow(x0, level, value);
        const __m128 y1 = replaceBelow(x1, level, value);
        if constexpr (AlignedDst)
        {
            _mm_store_ps(pDst, y0);
            _mm_store_ps(pDst + 4, y1);
        }
        else
        {
            _mm_storeu_ps(pDst, y0);
            _mm_storeu_ps(pDst + 4, y1);
        }
    }
}
} // namespace

void replaceBelowFloat_avx(const float* pSrc, float* pDst, int iCount, const float* pLevel, const float* pValue)
{
    const __m128 level = _mm_set1_ps(*pLevel);
    const __m128 value = _mm_set1_ps(*pValue);
    int count = iCount;

    // Address bits 2 and 3 decide: a destination off the 4-byte grid stops
    // at the first address whose low four bits are below 4 and takes the
    // unaligned loop.
    for (; (address(pDst) & 12) != 0; ++pSrc, ++pDst)
    {
        replaceBelowOne(pSrc, pDst, level, value);
        if (--count == 0)
            return;
    }

    if ((address(pDst) & 15) != 0)
        replaceBelowBlocks<false, false>(pSrc, pDst, count, level, value);
    else if ((address(pSrc) & 15) != 0)
        replaceBelowBlocks<true, false>(pSrc, pDst, count, level, value);
    else
        replaceBelowBlocks<true, true>(pSrc, pDst, count, level, value);

    if (count >= 4)
    {
        _mm_storeu_ps(pDst, replaceBelow(_mm_loadu_ps(pSrc), level, value));
        pSrc += 4;
        pDst += 4;
        count -= 4;
    }
    if (count >= 2)
    {
        const __m128 x = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pSrc)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst), _mm_castps_si128(replaceBelow(x, level, value)));
        pSrc += 2;
        pDst += 2;
        count -= 2;
    }
    if (count == 1)
        replaceBelowOne(pSrc, pDst, level, value);
}
