// Built for baseline x86-64: the SSE3 set's scaled integer magnitudes over
// SSE2.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/ScaledMagnitudeKernels.h"

#include "kernels/shared/ScaledMagnitudeInt.inc"

// Each function passes its arguments on unchanged and tests none of them, so the caller must
// ensure valid pointers and iLength >= 1.
void computeMagnitudeComplexInt16Scaled_sse3(const std::int16_t* pSrcComplex, std::int16_t* pDst, int iLength,
                                             int iScaleFactor)
{
    magnitudeInt16ScaledBody(pSrcComplex, pDst, iLength, iScaleFactor);
}

// Re 3 and im 4 with scale factor 1 give 5 / 2 = 2.5, a tie that goes to the even 2.
void computeMagnitudeSplitInt16Scaled_sse3(const std::int16_t* pRe, const std::int16_t* pIm, std::int16_t* pDst,
                                           int iLength, int iScaleFactor)
{
    magnitudeSplitInt16ScaledBody(pRe, pIm, pDst, iLength, iScaleFactor);
}

// The square sum can reach 2^63, beyond a double's 53-bit precision, so it may be rounded before
// the root is taken.
void computeMagnitudeComplexInt32Scaled_sse3(const std::int32_t* pSrcComplex, std::int32_t* pDst, int iLength,
                                             int iScaleFactor)
{
    magnitudeInt32ScaledBody(pSrcComplex, pDst, iLength, iScaleFactor);
}
