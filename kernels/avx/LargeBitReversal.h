#pragma once

#include "kernels/common/KernelStatus.h"

#include <cstdint>

// The input bit reversal of the AVX large-order FFT and its pieces: row
// copies between strided data and a contiguous block (the column passes use
// them too), the reversal of one tile in place, and the checked byte copy.
// Values are complex, 8 bytes each (interleaved pairs, or 8-blocks of 8 real
// then 8 imaginary parts); everything moves bits only. Row and stride
// products are formed in 64 bits.

// iRows rows of iWidth values (a multiple of 16), row r from complex index
// r iStride of pSrc, one after the other into pDst. Unaligned loads and
// stores.
void gatherRows_avx(const float* pSrc, float* pDst, int iStride, int iRows, int iWidth);

// The reverse copy, iWidth a multiple of 8: row r of pSrc to complex index r
// iStride of pDst; with bInterleave nonzero every 8-block is written as 8
// interleaved pairs, else the bytes are copied unchanged. Unaligned stores.
void scatterRows_avx(float* pDst, const float* pSrc, int iStride, int iRows, int iWidth, int bInterleave);

// Moves value i of the iCount = 2^b values at pData to rev_b(i), driven by
// buildSwapPairList(b): with i = (h, k, l), h and l single bits, value
// (h, k, l) goes to (l, rev(k), h). Nothing for iCount < 4. Data that are
// 16-byte aligned, 8-byte aligned or neither each have their own moves, with
// one result.
void bitReverseSwapListComplexInPlace_avx(float* pData, std::int64_t iCount, const std::int32_t* pSwapList);

// pSrc or pDst null kernelNullPointer, iBytes <= 0 kernelBadLength;
// otherwise copies iBytes bytes (copyBytesVector_avx below 32768 bytes,
// copyBytesString_avx from there). The ranges do not overlap.
KernelStatus copyBytes_avx(const void* pSrc, void* pDst, int iBytes);

// pDst[rev_m(i)] = pSrc[i] for the 2^m interleaved values (m >= 19), by 64 x
// 64 tiles through the two 32 KB halves of pWork (64 KB at a 32-byte
// boundary), driven by buildLargeBitReversal(m, 6): in place by partner
// pairs when pSrc is pDst; out of place tile by tile below m = 23; from m =
// 23 a copy in 64 MB chunks, then in place. pSrc is written only when it is
// pDst; any 4-byte alignment.
void bitReverseLargeComplex_avx(const float* pSrc, float* pDst, int m, const std::int32_t* pBitReversal, float* pWork);
