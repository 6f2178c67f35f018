// Built with -mavx: the shared scaled 16-bit magnitudes with the AVX set's
// names, 16-byte vectors in VEX encoding. Only functions of internal
// linkage besides the declared kernels (kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/ScaledMagnitudeKernels.h"

#include "kernels/shared/ScaledMagnitudeInt16.inc"

void magnitudeScaledComplexInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int scaleFactor)
{
    magnitudeInt16ScaledBody(pSrc, pDst, iCount, scaleFactor);
}

void magnitudeScaledSplitInt16_avx(const std::int16_t* pRe, const std::int16_t* pIm, std::int16_t* pDst, int iCount,
                                   int scaleFactor)
{
    magnitudeSplitInt16ScaledBody(pRe, pIm, pDst, iCount, scaleFactor);
}
