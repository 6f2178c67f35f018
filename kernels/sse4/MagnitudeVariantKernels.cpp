// Built with -msse4.2: the shared double magnitudes and float magnitudes of
// split and int16 pairs with the SSE4 set's names. Only functions of
// internal linkage besides the declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/MagnitudeVariantKernels.h"
#include "kernels/sse4/Vec.h"

#include "kernels/shared/MagnitudeDouble.inc"
#include "kernels/shared/MagnitudeEstimateTypes.inc"

void computeMagnitudeSplitKernel_sse4(const float* pRe, const float* pIm, float* pDst, int iCount)
{
    magnitudeSplitFloat(pRe, pIm, pDst, iCount);
}

void computeMagnitudeF64Kernel_sse4(const double* pSrc, double* pDst, int iCount)
{
    magnitudeComplexDouble(pSrc, pDst, iCount);
}

void computeMagnitudeSplitF64Kernel_sse4(const double* pRe, const double* pIm, double* pDst, int iCount)
{
    magnitudeSplitDouble(pRe, pIm, pDst, iCount);
}

void computeMagnitudeI16Kernel_sse4(const std::int16_t* pSrc, float* pDst, int iCount)
{
    magnitudeComplexInt16Float(pSrc, pDst, iCount);
}
