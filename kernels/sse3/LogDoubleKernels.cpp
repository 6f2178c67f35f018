// Built for baseline x86-64: the SSE3 set's copy of the shared
// double-precision logarithm.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/LogDoubleKernels.h"

#include "kernels/shared/LogDouble.inc"

int computeLogDouble_sse3(const double* pSrc, double* pDst, int iLength)
{
    return logDoubleBody(pSrc, pDst, iLength);
}

int computeLogDoubleToFloat_sse3(const double* pSrc, float* pDst, int iLength)
{
    return logDoubleBody(pSrc, pDst, iLength);
}
