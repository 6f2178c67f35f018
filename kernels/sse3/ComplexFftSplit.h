#pragma once

#include <cstdint>

// The SSE3 set's radix complex FFTs on planar data: point k is (re[k],
// im[k]). They run the stages of complexFftRadixForward_sse3 and
// complexFftRadixForwardPermuted_sse3 (kernels/sse3/ComplexFftRadix.h) with
// the same tables and give their bits; only the first stage's loads and the
// last stage's stores differ. The stages always run in pWork (8 N bytes at
// a 16-byte boundary); the arrays may stand at any alignment. pTwiddles is
// what buildRadixTwiddles_sse3 writes for N (for N = 16 and 32 too, which
// the real FFT never builds). Unscaled; nothing is checked. SSE2 only.

// Natural order in and out, N = iLength a power of two from 8 to 32768:
// (pDstRe[k], pDstIm[k]) = sum_n (pSrcRe[n], pSrcIm[n]) e^(-2 pi i n k / N).
// pIndex is the bit-reversal index built for N. N = 8 is computed straight
// from the sources, reading neither table and not touching pWork. The
// sources are read only by the first stage, so pDstRe = pSrcRe and pDstIm =
// pSrcIm is allowed; out of place they are never written.
void complexFftRadixForwardSplit_sse3(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                      int iLength, const float* pTwiddles, const std::int32_t* pIndex, float* pWork);
// The same with e^(+2 pi i n k / N).
void complexFftRadixInverseSplit_sse3(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                      int iLength, const float* pTwiddles, const std::int32_t* pIndex, float* pWork);

// In place, N = iLength a power of two from 64 to 32768: on entry element j
// holds x[rev_m(j)] (N = 2^m); on return element k holds
// sum_n x[n] e^(-2 pi i n k / N), natural order. No index is read.
void complexFftRadixForwardPermutedSplit_sse3(float* pRe, float* pIm, int iLength, const float* pTwiddles,
                                              float* pWork);
// The same with e^(+2 pi i n k / N).
void complexFftRadixInversePermutedSplit_sse3(float* pRe, float* pIm, int iLength, const float* pTwiddles,
                                              float* pWork);
