// Built with -msse3: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/DivideSqrtKernels.h"
#include "kernels/sse3/Vec.h"

#include "kernels/common/SseDivideSqrt.inc"

KernelStatus divide_sse3(const float* pDivisor, float* pSrcDst, int iLength)
{
    if (pDivisor == nullptr || pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    return divideKernel_sse3(pDivisor, pSrcDst, pSrcDst, iLength);
}

KernelStatus divideKernel_sse3(const float* pDivisor, const float* pDividend, float* pDst, int iLength)
{
    if (pDivisor == nullptr || pDividend == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    return divideLoop_sse3(pDivisor, pDividend, pDst, iLength) != 0 ? kernelWarnDivideByZero : kernelOk;
}

KernelStatus applySqrt_sse3(float* pSrcDst, int iLength)
{
    if (pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    return applySqrtKernel_sse3(pSrcDst, iLength) != 0 ? kernelWarnNegativeSqrt : kernelOk;
}

int applySqrtKernel_sse3(float* pSrcDst, int iLength)
{
    return applySqrtLoop_sse3(pSrcDst, pSrcDst, iLength);
}
