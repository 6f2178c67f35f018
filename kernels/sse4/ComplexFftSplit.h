#pragma once

#include <cstdint>

// The SSE4 radix complex FFTs on split arrays: point k is (re[k], im[k]).
// They run the passes of complexFftRadixForward_sse4 and
// complexFftRadixCoreForward_sse4 (kernels/sse4/ComplexFftRadix.h) with the
// same tables and give their bits; only the first pass's loads and the
// last pass's stores differ. The passes always run in pWork (8 M bytes at a
// 16-byte boundary); the arrays may stand at any alignment (aligned loads
// and stores when both arrays of a side are 16-byte aligned). Unscaled;
// nothing is checked.

// Natural order in and out, M = iNumComplex a power of two from 8 to 131072:
// (pDstRe[k], pDstIm[k]) = sum_n (pSrcRe[n], pSrcIm[n]) e^(-2 pi i n k / M).
// pTwiddles and pBitReversal are the record's pRadixTwiddles and
// pBitReversal built for M; M = 8 reads neither and does not touch pWork.
// The sources are read only by the first pass, so pDstRe = pSrcRe and
// pDstIm = pSrcIm is allowed; out of place they are never written.
void complexFftRadixForwardSplit_sse4(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                      std::int32_t iNumComplex, const float* pTwiddles,
                                      const std::int32_t* pBitReversal, float* pWork);
// The same with e^(+2 pi i n k / M).
void complexFftRadixInverseSplit_sse4(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                      std::int32_t iNumComplex, const float* pTwiddles,
                                      const std::int32_t* pBitReversal, float* pWork);

// In place, M = iNumComplex a power of two from 64 to 131072: on entry
// position p holds x[rev_m(p)] (M = 2^m); on return position k holds
// sum_n x[n] e^(-2 pi i n k / M), natural order. pTwiddles is the radix
// twiddle table for M; no index is read.
void complexFftRadixCoreForwardSplit_sse4(float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles,
                                          float* pWork);
// The same with e^(+2 pi i n k / M).
void complexFftRadixCoreInverseSplit_sse4(float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles,
                                          float* pWork);
