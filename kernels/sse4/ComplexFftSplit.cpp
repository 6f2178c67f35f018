// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ComplexFftSplit.h"

#include "kernels/sse4/ComplexFftRadixPasses.h"

#include <cstdint>

// Runs the radix complex FFT on separate real and imaginary arrays, with the direction fixed as a
// template argument. Naturally ordered input goes through transformSplit, which takes the
// bit-reversal index; input that is already permuted goes through coreSplit, in place and without
// an index. Both are given RadixPasses, this set's plan of the later passes.
void complexFftRadixForwardSplit_sse4(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                      std::int32_t iNumComplex, const float* pTwiddles,
                                      const std::int32_t* pBitReversal, float* pWork)
{
    transformSplit<false, RadixPasses>(pSrcRe, pSrcIm, pDstRe, pDstIm, iNumComplex, pTwiddles, pBitReversal, pWork);
}

void complexFftRadixInverseSplit_sse4(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                      std::int32_t iNumComplex, const float* pTwiddles,
                                      const std::int32_t* pBitReversal, float* pWork)
{
    // Nothing is scaled, so forward then inverse multiplies by iNumComplex: at 8 points, 1 comes
    // back as 8.
    transformSplit<true, RadixPasses>(pSrcRe, pSrcIm, pDstRe, pDstIm, iNumComplex, pTwiddles, pBitReversal, pWork);
}

void complexFftRadixCoreForwardSplit_sse4(float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles,
                                          float* pWork)
{
    coreSplit<false, RadixPasses>(pRe, pIm, iNumComplex, pTwiddles, pWork);
}

void complexFftRadixCoreInverseSplit_sse4(float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles,
                                          float* pWork)
{
    // The forward core's output is in natural order, so it must be bit-reversed again before it
    // comes here.
    coreSplit<true, RadixPasses>(pRe, pIm, iNumComplex, pTwiddles, pWork);
}
