// Baseline code (SSE2): level 3 runs it.

#include "kernels/sse3/ComplexFftSplit.h"

#include "kernels/sse3/ComplexFftRadixStages.h"

#include <cstdint>

// Binds the planar FFT kernels to the shared drivers, one for natural-order input and one for
// input already permuted. The first template argument is the direction, true giving the inverse's
// positive exponent. RadixPasses fixes the order of the radix stages, so pTwiddles must come from
// the same set's table builder.
void complexFftRadixForwardSplit_sse3(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                      int iLength, const float* pTwiddles, const std::int32_t* pIndex, float* pWork)
{
    transformSplit<false, RadixPasses>(pSrcRe, pSrcIm, pDstRe, pDstIm, iLength, pTwiddles, pIndex, pWork);
}

void complexFftRadixInverseSplit_sse3(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                      int iLength, const float* pTwiddles, const std::int32_t* pIndex, float* pWork)
{
    transformSplit<true, RadixPasses>(pSrcRe, pSrcIm, pDstRe, pDstIm, iLength, pTwiddles, pIndex, pWork);
}

// The caller has already done the bit reversal, hence no index; natural-order input would give
// wrong values without any error.
void complexFftRadixForwardPermutedSplit_sse3(float* pRe, float* pIm, int iLength, const float* pTwiddles, float* pWork)
{
    coreSplit<false, RadixPasses>(pRe, pIm, iLength, pTwiddles, pWork);
}

void complexFftRadixInversePermutedSplit_sse3(float* pRe, float* pIm, int iLength, const float* pTwiddles, float* pWork)
{
    coreSplit<true, RadixPasses>(pRe, pIm, iLength, pTwiddles, pWork);
}
