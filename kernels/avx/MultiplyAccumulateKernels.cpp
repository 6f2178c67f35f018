// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/MultiplyAccumulateKernels.h"

#include "kernels/common/KernelHelpers.h"

#include <immintrin.h>

#include <cstdint>

namespace
{
constexpr int kPrefetchDistance = 256;
constexpr std::int64_t kPrefetchAboveBytes = 32768;

// Eight all-ones lanes then eight clear ones: the eight lanes from
// 8 - count select the first count elements.
constexpr std::int32_t kLaneMasks[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

__m256 productSum(__m256 a, __m256 b, __m256 accumulator)
{
    return _mm256_add_ps(_mm256_mul_ps(a, b), accumulator);
}

struct Arrays
{
    const float* src1;
    const float* src2;
    float* dst;
};

// Eight elements from i. The accumulator's alignment is never assumed: one
// off the 4-byte grid cannot reach a boundary.
template <bool AlignedSources>
void eight(const Arrays& arrays, std::int64_t i)
{
    const __m256 a = AlignedSources ? _mm256_load_ps(arrays.src1 + i) : _mm256_loadu_ps(arrays.src1 + i);
    const __m256 b = AlignedSources ? _mm256_load_ps(arrays.src2 + i) : _mm256_loadu_ps(arrays.src2 + i);
    _mm256_storeu_ps(arrays.dst + i, productSum(a, b, _mm256_loadu_ps(arrays.dst + i)));
}

// The first count (1..7) elements from i, reading and writing no other.
void fewer(const Arrays& arrays, std::int64_t i, int count)
{
    const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneMasks + 8 - count));
    const __m256 a = _mm256_maskload_ps(arrays.src1 + i, lanes);
    const __m256 b = _mm256_maskload_ps(arrays.src2 + i, lanes);
    const __m256 accumulator = _mm256_maskload_ps(arrays.dst + i, lanes);
    _mm256_maskstore_ps(arrays.dst + i, lanes, productSum(a, b, accumulator));
}

void prefetch(const float* p, std::int64_t i, int distance)
{
    // Formed as an integer: the address may lie past the array's end.
    _mm_prefetch(reinterpret_cast<const char*>(address(p + i) + static_cast<std::uintptr_t>(distance)), _MM_HINT_T0);
}

// The main part from i while at least 16 elements remain; returns the index
// it stopped at.
template <bool AlignedSources>
std::int64_t mainPart(const Arrays& arrays, std::int64_t i, std::int64_t end)
{
    for (; end - i >= 32; i += 32)
    {
        for (int k = 0; k < 32; k += 8)
            eight<AlignedSources>(arrays, i + k);
    }
    if (end - i >= 16)
    {
        eight<AlignedSources>(arrays, i);
        eight<AlignedSources>(arrays, i + 8);
        i += 16;
    }
    return i;
}

std::int64_t alignedPrefetched(const Arrays& arrays, std::int64_t i, std::int64_t end, const int distance[3])
{
    for (; end - i >= 16; i += 16)
    {
        prefetch(arrays.src1, i, distance[0]);
        prefetch(arrays.src2, i, distance[1]);
        prefetch(arrays.dst, i, distance[2]);
        eight<true>(arrays, i);
        eight<true>(arrays, i + 8);
    }
    return i;
}

std::int64_t unalignedPrefetched(const Arrays& arrays, std::int64_t i, std::int64_t end, const int distance[3])
{
    for (; end - i >= 32; i += 32)
    {
        prefetch(arrays.src1, i, distance[0]);
        prefetch(arrays.src1, i, distance[0] + 64);
        prefetch(arrays.src2, i, distance[1]);
        prefetch(arrays.src2, i, distance[1] + 64);
        prefetch(arrays.dst, i, distance[2]);
        prefetch(arrays.dst, i, distance[2] + 64);
        for (int k = 0; k < 32; k += 8)
            eight<false>(arrays, i + k);
    }
    return mainPart<false>(arrays, i, end);
}
} // namespace

KernelStatus multiplyAccumulate_avx(const float* pSrc1, const float* pSrc2, float* pSrcDst, int iLength)
{
    if (pSrc1 == nullptr || pSrc2 == nullptr || pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    multiplyAccumulateFloat_avx(pSrc1, pSrc2, pSrcDst, iLength);
    return kernelOk;
}

void multiplyAccumulateFloat_avx(const float* pSrc1, const float* pSrc2, float* pSrcDst, int iCount)
{
    // In 64 bits: twelve bytes per element overflow an int from 178,956,971.
    const int distance = 12 * std::int64_t{iCount} > kPrefetchAboveBytes ? kPrefetchDistance : 0;
    multiplyAccumulateKernel_avx(pSrc1, pSrc2, pSrcDst, iCount, distance, distance, distance);
}

void multiplyAccumulateKernel_avx(const float* pSrc1, const float* pSrc2, float* pSrcDst, int iLength, int prefetch1,
                                  int prefetch2, int prefetch3)
{
    const Arrays arrays{pSrc1, pSrc2, pSrcDst};
    const std::int64_t end = iLength;
    std::int64_t i = 0;

    // Up to the accumulator's 64-byte boundary, judged by address bits 2 to 5.
    if (const std::uintptr_t bits = address(pSrcDst) & 60; bits != 0)
    {
        int head = static_cast<int>(16 - bits / 4);
        head = head < iLength ? head : iLength;
        if (head >= 8)
        {
            eight<false>(arrays, 0);
            i = 8;
        }
        if (head > i)
            fewer(arrays, i, head - static_cast<int>(i));
        i = head;
    }

    const bool alignedSources = ((address(pSrc1 + i) | address(pSrc2 + i)) & 31) == 0;
    const int distance[3] = {prefetch1, prefetch2, prefetch3};
    if (prefetch1 != 0 || prefetch3 != 0)
        i = alignedSources ? alignedPrefetched(arrays, i, end, distance)
                           : unalignedPrefetched(arrays, i, end, distance);
    else
        i = alignedSources ? mainPart<true>(arrays, i, end) : mainPart<false>(arrays, i, end);

    if (end - i >= 8)
    {
        eight<false>(arrays, i);
        i += 8;
    }
    if (end > i)
        fewer(arrays, i, static_cast<int>(end - i));
}
