// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/NormKernels.h"

#include "kernels/common/KernelHelpers.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// The first count (1, 2 or 4) elements from p in the lanes they name, zeros
// in the others: the accumulators start from +0 and add only squares, so
// they never hold -0 and adding +0 changes nothing.
__m128 firstLanes(const float* p, std::int64_t count)
{
    float lanes[4] = {};
    std::memcpy(lanes, p, static_cast<std::size_t>(count) * sizeof(float));
    return _mm_loadu_ps(lanes);
}

__m128 addSquares(__m128 acc, __m128 x)
{
    return _mm_add_ps(acc, _mm_mul_ps(x, x));
}

template <bool Aligned>
__m128 load(const float* p)
{
    return Aligned ? _mm_load_ps(p) : _mm_loadu_ps(p);
}

template <bool Aligned>
std::int64_t blocksOfEight(const float* p, std::int64_t i, std::int64_t n, __m128& acc0, __m128& acc1)
{
    for (; n - i >= 8; i += 8)
    {
        acc0 = addSquares(acc0, load<Aligned>(p + i));
        acc1 = addSquares(acc1, load<Aligned>(p + i + 4));
    }
    return i;
}

float sumSquares(const float* p, std::int64_t n)
{
    __m128 acc0 = _mm_setzero_ps();
    __m128 acc1 = _mm_setzero_ps();
    std::int64_t i = 0;
    const std::uintptr_t misalignment = address(p) & 15;
    if ((misalignment & 3) == 0 && misalignment != 0)
    {
        const std::int64_t head = static_cast<std::int64_t>((16 - misalignment) / 4);
        if (n > head)
        {
            if (head >= 2)
            {
                acc0 = addSquares(acc0, firstLanes(p, 2));
                i = 2;
            }
            if (head > i)
            {
                acc0 = addSquares(acc0, firstLanes(p + i, 1));
                i += 1;
            }
        }
    }
    i = (address(p + i) & 15) == 0 ? blocksOfEight<true>(p, i, n, acc0, acc1)
                                    : blocksOfEight<false>(p, i, n, acc0, acc1);
    for (std::int64_t lanes = 4; lanes >= 1; lanes /= 2)
    {
        if (n - i >= lanes)
        {
            acc0 = addSquares(acc0, firstLanes(p + i, lanes));
            i += lanes;
        }
    }
    const __m128 sum = _mm_add_ps(acc0, acc1);
    const __m128 halves = _mm_add_ps(sum, _mm_movehl_ps(sum, sum)); // lane 0 + 2, lane 1 + 3
    return _mm_cvtss_f32(_mm_add_ss(_mm_movehdup_ps(halves), halves));
}
} // namespace

KernelStatus computeNorm_avx(const float* pSrc, int iLength, float* pNorm)
{
    if (pSrc == nullptr || pNorm == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    float sum = 0.0f;
    sumSquaresFloat_avx(pSrc, static_cast<unsigned>(iLength), &sum);
    *pNorm = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(sum)));
    return kernelOk;
}

void sumSquaresFloat_avx(const float* pSrc, unsigned iCount, float* pResult)
{
    *pResult = sumSquares(pSrc, iCount);
}
