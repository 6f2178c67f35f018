// Built with -msse4.2: the SSE4 set's copy of the shared out-of-place float
// logarithm.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/LogFloatKernels.h"

#include "kernels/shared/LogFloat.inc"

int applyLogOutOfPlaceKernel_sse4(const float* pSrc, float* pDst, int iCount, void* pScratch)
{
    return logOutOfPlaceBody(pSrc, pDst, iCount, pScratch);
}
