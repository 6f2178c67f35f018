// Built with -msse3: the shared double magnitudes and the shared float
// magnitudes of split and int16 pairs by the reciprocal-square-root
// estimate, with the SSE3 set's names. Only functions of internal linkage
// besides the declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/MagnitudeVariantKernels.h"
#include "kernels/sse3/Vec.h"

#include "kernels/shared/MagnitudeDouble.inc"
#include "kernels/shared/MagnitudeEstimateTypes.inc"

void computeMagnitudeSplitDouble_sse3(const double* pRe, const double* pIm, double* pDst, int iLength)
{
    magnitudeSplitDouble(pRe, pIm, pDst, iLength);
}

void computeMagnitudeComplexDouble_sse3(const double* pSrc, double* pDst, int iLength)
{
    magnitudeComplexDouble(pSrc, pDst, iLength);
}

void computeMagnitudeSplit_sse3(const float* pRe, const float* pIm, float* pDst, int iLength)
{
    magnitudeSplitFloat(pRe, pIm, pDst, iLength);
}

void computeMagnitudeComplexInt16_sse3(const std::int16_t* pSrc, float* pDst, int iLength)
{
    magnitudeComplexInt16Float(pSrc, pDst, iLength);
}
