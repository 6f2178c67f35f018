#pragma once

#include <cstdint>

// The radix complex FFT and the large-order FFT's radix core
// (kernels/avx/ComplexFftRadix.h) on split complex arrays: point k is
// (re[k], im[k]), any alignment. The same passes, tables and arithmetic as
// the interleaved forms, so the same bits: only the first pass's gathers
// and the last pass's stores differ. The passes always run in pWork, 8 M
// bytes at a 32-byte boundary, and the destination is written by the last
// pass alone. Unscaled; nothing is checked.

// The radix FFT of M = iNumComplex points (a power of two from 64 to
// 262144), with the record's pRadixTwiddles and pBitReversal built for the
// same M: (pDstRe[k], pDstIm[k]) = sum_n (pSrcRe[n], pSrcIm[n])
// e^(-2 pi i n k / M) in natural order. The destination may be the source
// (both arrays); out of place the source is not written.
void complexFftRadixForwardSplit_avx(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                     std::int32_t iNumComplex, const float* pTwiddles, const std::int32_t* pBitReversal,
                                     float* pWork);

// The same with e^(+2 pi i n k / M).
void complexFftRadixInverseSplit_avx(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                     std::int32_t iNumComplex, const float* pTwiddles, const std::int32_t* pBitReversal,
                                     float* pWork);

// The radix core in place on M = iNumComplex points (a power of two from
// 4096 to 262144) that stand in bit-reversed order in (pRe, pIm): on return
// position k holds sum_n x[n] e^(-2 pi i n k / M) in natural order. The
// same bits as complexFftRadixCoreForward_avx with bInterleave 1.
void complexFftRadixCoreForwardSplit_avx(float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles,
                                         float* pWork);

// The same with e^(+2 pi i n k / M).
void complexFftRadixCoreInverseSplit_avx(float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles,
                                         float* pWork);
