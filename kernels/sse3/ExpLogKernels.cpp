// Built with -msse3: the SSE3 set's copy of the shared exponential and
// logarithm, under the set's kernel names.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/ExpLogKernels.h"

#include "kernels/shared/ExpLogFloat.inc"

void applyExpKernel_sse3(const float* pSrc, float* pDst, int iLength)
{
    expFloatBody(pSrc, pDst, iLength);
}

int applyLogKernel_sse3(float* pSrcDst, int iLength, void* pScratch)
{
    return logInPlaceBody(pSrcDst, iLength, pScratch);
}
