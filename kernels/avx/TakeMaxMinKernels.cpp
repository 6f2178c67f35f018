// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/TakeMaxMinKernels.h"

#include "kernels/common/KernelHelpers.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
// The source first: its value only where it compares strictly beyond.
template <bool Max>
__m256 merge(__m256 src, __m256 dst)
{
    return Max ? _mm256_max_ps(src, dst) : _mm256_min_ps(src, dst);
}

template <bool Max>
__m128 merge(__m128 src, __m128 dst)
{
    return Max ? _mm_max_ps(src, dst) : _mm_min_ps(src, dst);
}

template <bool Max>
void mergeElement(const float* pSrc, float* pDst, std::int64_t i)
{
    float s;
    float d;
    std::memcpy(&s, pSrc + i, sizeof s);
    std::memcpy(&d, pDst + i, sizeof d);
    d = Max ? (s > d ? s : d) : (s < d ? s : d);
    std::memcpy(pDst + i, &d, sizeof d);
}

// Eight floats from i, read without an alignment demand: the destination
// is on a 16-byte boundary. The width changes the speed only, every element
// follows the same rule.
template <bool Max>
void mergeEight(const float* pSrc, float* pDst, std::int64_t i)
{
    _mm256_storeu_ps(pDst + i, merge<Max>(_mm256_loadu_ps(pSrc + i), _mm256_loadu_ps(pDst + i)));
}

// Blocks of 32, then one each of 16, 8 and 4 as the count requires.
template <bool Max>
std::int64_t blocks(const float* pSrc, float* pDst, std::int64_t i, std::int64_t n)
{
    for (; n - i >= 32; i += 32)
    {
        mergeEight<Max>(pSrc, pDst, i);
        mergeEight<Max>(pSrc, pDst, i + 8);
        mergeEight<Max>(pSrc, pDst, i + 16);
        mergeEight<Max>(pSrc, pDst, i + 24);
    }
    if (n - i >= 16)
    {
        mergeEight<Max>(pSrc, pDst, i);
        mergeEight<Max>(pSrc, pDst, i + 8);
        i += 16;
    }
    if (n - i >= 8)
    {
        mergeEight<Max>(pSrc, pDst, i);
        i += 8;
    }
    if (n - i >= 4)
    {
        _mm_store_ps(pDst + i, merge<Max>(_mm_loadu_ps(pSrc + i), _mm_load_ps(pDst + i)));
        i += 4;
    }
    return i;
}

template <bool Max>
void takeExtreme(const float* pSrc, float* pDst, std::int64_t n)
{
    const std::uintptr_t misalignment = address(pDst) & 15;
    if ((misalignment & 3) != 0)
    {
        for (std::int64_t i = 0; i < n; ++i)
            mergeElement<Max>(pSrc, pDst, i);
        return;
    }
    std::int64_t i = 0;
    const std::int64_t head = misalignment == 0 ? 0 : static_cast<std::int64_t>((16 - misalignment) / 4);
    if (head != 0 && n >= head)
    {
        for (; i < head; ++i)
            mergeElement<Max>(pSrc, pDst, i);
    }
    i = blocks<Max>(pSrc, pDst, i, n);
    if (n - i >= 2)
    {
        mergeElement<Max>(pSrc, pDst, i);
        mergeElement<Max>(pSrc, pDst, i + 1);
        i += 2;
    }
    if (n > i)
        mergeElement<Max>(pSrc, pDst, i);
}
} // namespace

KernelStatus takeMax_avx(const float* pSrc, float* pSrcDst, int iLength)
{
    if (pSrc == nullptr || pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    takeMaxFloat_avx(pSrc, pSrcDst, static_cast<unsigned>(iLength));
    return kernelOk;
}

void takeMaxFloat_avx(const float* pSrc, float* pSrcDst, unsigned iCount)
{
    takeExtreme<true>(pSrc, pSrcDst, iCount);
}

void takeMinFloat_avx(const float* pSrc, float* pSrcDst, unsigned iCount)
{
    takeExtreme<false>(pSrc, pSrcDst, iCount);
}
