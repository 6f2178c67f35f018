// Built with -mavx: the Wide complex add and subtract, 128-bit vectors in
// the AVX encoding. Only functions of internal linkage besides the declared
// entries (kernels/CMakeLists.txt).

#include "kernels/dispatch/LevelDispatch.h"

#include "kernels/dispatch/ElementSteps.h"

#include <immintrin.h>

#include <cstdint>

namespace
{
// One at a time up to the destination's 32-byte boundary, then groups of
// eight with unaligned loads and stores, then one at a time; all one at a
// time when the destination is off the 4-byte grid or no group fits.
template <typename Op>
void wideKernel(const float* a, const float* b, float* dst, int iCount)
{
    const std::int64_t count = iCount;
    const std::int64_t head = static_cast<std::int64_t>((32 - (address(dst) & 31)) & 31) / 4;
    if ((address(dst) & 3) != 0 || count < head + 8)
    {
        oneByOne<Op>(a, b, dst, 0, count);
        return;
    }
    oneByOne<Op>(a, b, dst, 0, head);
    const std::int64_t end = head + (count - head) / 8 * 8;
    for (std::int64_t i = head; i < end; i += 8)
    {
        _mm_storeu_ps(dst + i, Op::vector(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
        _mm_storeu_ps(dst + i + 4, Op::vector(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4)));
    }
    oneByOne<Op>(a, b, dst, end, count);
}
} // namespace

KernelStatus complexAddWideChecked_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount)
{
    return checkedFloats<wideKernel<Add>>(pSrc1, pSrc2, pDst, iCount);
}

KernelStatus complexSubtractWideChecked_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount)
{
    return checkedFloats<wideKernel<Subtract>>(pSrc1, pSrc2, pDst, iCount);
}

KernelStatus complexAddWide_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex)
{
    return onPairs<complexAddWideChecked_gen>(pSrc1, pSrc2, pDst, iNumComplex);
}

KernelStatus complexSubtractWide_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex)
{
    return onPairs<complexSubtractWideChecked_gen>(pSrc1, pSrc2, pDst, iNumComplex);
}
