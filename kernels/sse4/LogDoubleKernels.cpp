// Built with -msse4.2: the SSE4 set's copy of the shared double-precision
// logarithm.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/LogDoubleKernels.h"

#include "kernels/shared/LogDouble.inc"

int applyLogF64Kernel_sse4(const double* pSrc, double* pDst, int iCount)
{
    return logDoubleBody(pSrc, pDst, iCount);
}

int applyLogF64ToF32Kernel_sse4(const double* pSrc, float* pDst, int iCount)
{
    return logDoubleBody(pSrc, pDst, iCount);
}
