#pragma once

#include <cstdint>

// The radix complex FFT of the SSE4 real FFT's medium orders: the unscaled
// DFT of M = iNumComplex interleaved complex values (a power of two from 16
// to 131072, and 8 by a straight-line path), decimation in time with the
// input bit reversal folded into a first radix-4 pass, then the radix-4
// passes and the radix-8 passes (radixPassRadix_sse4), each over the whole
// array, on blocks of 4 values (4 real parts, then 4 imaginary parts). The
// butterflies and complex products are the AVX radix FFT's, in the same
// operation order.
//
// pTwiddles and pBitReversal are the record's pRadixTwiddles and
// pBitReversal built for the same M (neither is read for M = 8). The work
// area is pDst itself when pDst is 16-byte aligned and differs from pSrc
// (pWork is then not touched); otherwise pWork, 8 M bytes at a 16-byte
// boundary, and pDst is written only by the last pass. pSrc and pDst may be
// the same array and any alignment; pSrc is written only when it is pDst.
// Nothing is checked.

// pDst[k] = sum_n pSrc[n] e^(-2 pi i n k / M)
void complexFftRadixForward_sse4(const float* pSrc, float* pDst, std::int64_t iNumComplex, const float* pTwiddles,
                                 const std::int32_t* pBitReversal, float* pWork);

// pDst[k] = sum_n pSrc[n] e^(+2 pi i n k / M)
void complexFftRadixInverse_sse4(const float* pSrc, float* pDst, std::int64_t iNumComplex, const float* pTwiddles,
                                 const std::int32_t* pBitReversal, float* pWork);

// The radix core of the large-order FFT: the same passes and table on the
// iNumComplex values of pSrcDst (a power of two from 16 to 131072) that
// already stand in bit-reversed order, so that the first pass takes its
// four values from consecutive positions and needs no index. In place when
// pSrcDst is 16-byte aligned; otherwise the passes run in pWork (8
// iNumComplex bytes at a 16-byte boundary) and only the last writes
// pSrcDst. bInterleave 1 leaves interleaved pairs, any other value the
// 4-blocks (4 real parts, then 4 imaginary parts). Unscaled; nothing is
// checked.
void complexFftRadixCoreForward_sse4(float* pSrcDst, std::int64_t iNumComplex, const float* pTwiddles, float* pWork,
                                     int bInterleave);
void complexFftRadixCoreInverse_sse4(float* pSrcDst, std::int64_t iNumComplex, const float* pTwiddles, float* pWork,
                                     int bInterleave);
