#pragma once

#include <cstdint>

// The radix complex FFT of the AVX real FFT's medium orders: the unscaled
// DFT of M = iNumComplex interleaved complex values (a power of two from 64
// to 262144), decimation in time with the input bit reversal folded into a
// first radix-4 pass, then radix-4 and radix-8 passes in blocks of 8 values
// (8 real parts, then 8 imaginary parts); above 2048 points the passes up to
// length 2048 run chunk by chunk (16 KB each) before the longer ones run over
// the whole array.
//
// pTwiddles and pBitReversal are the record's pRadixTwiddles and
// pBitReversal built for the same M. The work area is pDst itself when pDst
// is 32-byte aligned and differs from pSrc (pWork is then not touched);
// otherwise pWork, 8 M bytes at a 32-byte boundary, and pDst is written only
// by the last pass. pSrc and pDst may be the same array and any alignment;
// pSrc is written only when it is pDst. Nothing is checked.

// pDst[k] = sum_n pSrc[n] e^(-2 pi i n k / M)
void complexFftRadixForward_avx(const float* pSrc, float* pDst, std::int64_t iNumComplex, const float* pTwiddles,
                                const std::int32_t* pBitReversal, float* pWork);

// pDst[k] = sum_n pSrc[n] e^(+2 pi i n k / M)
void complexFftRadixInverse_avx(const float* pSrc, float* pDst, std::int64_t iNumComplex, const float* pTwiddles,
                                const std::int32_t* pBitReversal, float* pWork);

// The radix core of the large-order FFT: the same passes and table on the
// iNumComplex values of pSrcDst (a power of two from 4096 to 262144) that
// already stand in bit-reversed order, so that the first pass takes its four
// values from consecutive positions and needs no index. Every pass up to
// length 2048 runs chunk by chunk, the first included. In place when pSrcDst
// is 32-byte aligned; otherwise the passes run in pWork (8 iNumComplex bytes
// at a 32-byte boundary) and only the last writes pSrcDst. bInterleave 1
// leaves interleaved pairs, 0 the 8-blocks (8 real parts, then 8 imaginary
// parts). Unscaled; nothing is checked.
void complexFftRadixCoreForward_avx(float* pSrcDst, std::int64_t iNumComplex, const float* pTwiddles, float* pWork,
                                    int bInterleave);
void complexFftRadixCoreInverse_avx(float* pSrcDst, std::int64_t iNumComplex, const float* pTwiddles, float* pWork,
                                    int bInterleave);
