// Built with -msse4.2: the SSE4 set's copy of the shared scaled integer
// magnitudes.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ScaledMagnitudeKernels.h"

#include "kernels/shared/ScaledMagnitudeInt.inc"

// Each kernel here hands its arguments unchanged to a body from the shared include. Nothing is
// checked on the way, so the header's limits hold for the caller: at least one element, and for
// int32 a scale factor from -1023 to 1022.
void computeMagnitudeI16ScaledKernel_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int iScaleFactor)
{
    magnitudeInt16ScaledBody(pSrc, pDst, iCount, iScaleFactor);
}

void computeMagnitudeSplitI16ScaledKernel_sse4(const std::int16_t* pRe, const std::int16_t* pIm, std::int16_t* pDst,
                                               int iCount, int iScaleFactor)
{
    magnitudeSplitInt16ScaledBody(pRe, pIm, pDst, iCount, iScaleFactor);
}

void computeMagnitudeI32ScaledKernel_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, int iScaleFactor)
{
    magnitudeInt32ScaledBody(pSrc, pDst, iCount, iScaleFactor);
}
