// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/DivideSqrtKernels.h"
#include "kernels/sse4/Vec.h"

#include "kernels/common/SseDivideSqrt.inc"

// Routes division and square root through argument checks to the shared loops: divide_sse4 passes
// its array as both source and destination to divideChecked_sse4, and applySqrt_sse4 does the same
// through sqrtInPlaceKernel_sse4, which itself tests nothing.
KernelStatus divide_sse4(const float* pDivisor, float* pSrcDst, int iLength)
{
    if (pDivisor == nullptr || pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    return divideChecked_sse4(pDivisor, pSrcDst, pSrcDst, iLength);
}

KernelStatus divideChecked_sse4(const float* pDivisor, const float* pSrc, float* pDst, int iLength)
{
    if (pDivisor == nullptr || pSrc == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    // The loop's non-zero result becomes a warning, not a failure: with divisors {2, 0} both
    // quotients are stored before kernelWarnDivideByZero is returned.
    return divideLoop_sse4(pDivisor, pSrc, pDst, iLength) != 0 ? kernelWarnDivideByZero : kernelOk;
}

KernelStatus applySqrt_sse4(float* pSrcDst, int iLength)
{
    if (pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    return sqrtInPlaceKernel_sse4(pSrcDst, iLength) != 0 ? kernelWarnNegativeSqrt : kernelOk;
}

int sqrtInPlaceKernel_sse4(float* pSrcDst, int iLength)
{
    return applySqrtLoop_sse4(pSrcDst, pSrcDst, iLength);
}
