#pragma once

// The element steps both the generic and the Wide complex add and subtract
// are made of, for the baseline and the AVX sources of the dispatch level:
// functions of internal linkage only (kernels/CMakeLists.txt), so each
// object keeps its own copy under its own flags.

#include "kernels/common/KernelHelpers.h"
#include "kernels/common/KernelStatus.h"

#include <xmmintrin.h>

#include <cstdint>

namespace
{
struct Add
{
    static float scalar(float a, float b) { return a + b; }
    static __m128 vector(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
};

// The second source minus the first.
struct Subtract
{
    static float scalar(float a, float b) { return b - a; }
    static __m128 vector(__m128 a, __m128 b) { return _mm_sub_ps(b, a); }
};

template <typename Op>
void oneByOne(const float* a, const float* b, float* dst, std::int64_t begin, std::int64_t end)
{
    for (std::int64_t i = begin; i < end; ++i)
        storeElement(dst, i, Op::scalar(loadElement(a, i), loadElement(b, i)));
}

// The checked function's rule: any pointer null, then a count not positive.
template <void (*Kernel)(const float*, const float*, float*, int)>
KernelStatus checkedFloats(const float* pSrc1, const float* pSrc2, float* pDst, int iCount)
{
    if (pSrc1 == nullptr || pSrc2 == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (iCount <= 0)
        return kernelBadLength;
    Kernel(pSrc1, pSrc2, pDst, iCount);
    return kernelOk;
}

// The entries' rule: the pair count first, before any pointer; from 2^30
// pairs on the float count would not fit an int, so those are refused like
// an empty vector.
template <KernelStatus (*Checked)(const float*, const float*, float*, int)>
KernelStatus onPairs(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex)
{
    if (iNumComplex <= 0 || iNumComplex >= (1 << 30))
        return kernelBadLength;
    return Checked(pSrc1, pSrc2, pDst, 2 * iNumComplex);
}
} // namespace
