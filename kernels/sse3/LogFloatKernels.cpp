// Built for baseline x86-64: the out-of-place float logarithm over SSE2.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/LogFloatKernels.h"

#include "kernels/shared/LogFloat.inc"

int computeLog_sse3(const float* pSrc, float* pDst, int iLength, std::int32_t* pWork)
{
    return logOutOfPlaceBody(pSrc, pDst, iLength, pWork);
}
