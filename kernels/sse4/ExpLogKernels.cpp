// Built with -msse4.2: the SSE4 set's copy of the shared exponential and
// logarithm, under the set's kernel names.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ExpLogKernels.h"

#include "kernels/shared/ExpLogFloat.inc"

void applyExpKernel_sse4(const float* pSrc, float* pDst, int iLength)
{
    expFloatBody(pSrc, pDst, iLength);
}

int applyLogKernel_sse4(float* pSrcDst, int iLength, void* pScratch)
{
    return logInPlaceBody(pSrcDst, iLength, pScratch);
}
