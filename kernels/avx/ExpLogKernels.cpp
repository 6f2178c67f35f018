// Built with -mavx: the AVX set's copy of the shared exponential and
// logarithm (VEX-encoded), under the set's kernel names.

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/ExpLogKernels.h"

#include "kernels/shared/ExpLogFloat.inc"

void expFloat_avx(const float* pSrc, float* pDst, int iCount)
{
    expFloatBody(pSrc, pDst, iCount);
}

int logInPlaceFloat_avx(float* pSrcDst, std::int64_t iCount, void* pScratch)
{
    return logInPlaceBody(pSrcDst, iCount, pScratch);
}
