// Built with -mavx: the AVX set's copy of the shared double-precision
// logarithm (VEX-encoded).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/LogDoubleKernels.h"

#include "kernels/shared/LogDouble.inc"

int logDouble_avx(const double* pSrc, double* pDst, int iCount)
{
    return logDoubleBody(pSrc, pDst, iCount);
}

int logDoubleToFloat_avx(const double* pSrc, float* pDst, int iCount)
{
    return logDoubleBody(pSrc, pDst, iCount);
}
