#pragma once

#include "kernels/common/RealFftTables.h"

// The cache-organised complex FFT of the AVX real FFT's large orders: M =
// 2^iComplexOrder values (complex orders 19 to 28, real orders 20 to 29).
// The input is bit-reversed by 64 x 64 tiles; the first m - a stages run as
// radix cores on the 2^a leaf blocks of 2^(m - a) consecutive values (a from
// fftSplitTables_avx), or as one recursion level when a leaf block would be
// longer than 2^18; the last a stages run as radix-8 and radix-4 column
// passes on slabs of 64 columns gathered into the work buffer. Between the
// leaves and the end of the column passes the data stand in 8-blocks (8
// real parts, then 8 imaginary parts).
//
// pTables is a record of realFftSetup_avx for real order iComplexOrder + 1:
// its pBitReversal, pRadixTwiddles (the innermost leaves' table) and
// apLevelTwiddles (one table per depth, outermost first). The record's
// fScale multiplies every leaf block once, before the column passes, when
// iScaleForward (iScaleInverse for the inverse) is set. pWork holds the
// record's iWorkBytes at a 32-byte boundary. Indices, offsets and sizes are
// 64-bit. Nothing is checked.

// pDst[k] = sum_n pSrc[n] e^(-2 pi i n k / M), interleaved, natural order;
// pSrc may be pDst, and either at any 4-byte alignment, with the same bits.
void complexFftLargeForward_avx(const RealFftTables* pTables, const float* pSrc, float* pDst, int iComplexOrder,
                                float* pWork);

// The same with e^(+2 pi i n k / M) and iScaleInverse.
void complexFftLargeInverse_avx(const RealFftTables* pTables, const float* pSrc, float* pDst, int iComplexOrder,
                                float* pWork);

// One level in place: the 2^iOrder values of pData, already in bit-reversed
// order, transformed with apLevelTwiddles[iDepth] and deeper levels' tables.
// At depth 0 the last scatter writes interleaved pairs; deeper the result
// stays in 8-blocks, as a recursion level leaves it for the level above.
void complexFftLargeLevelForward_avx(const RealFftTables* pTables, float* pData, int iOrder, int iDepth, float* pWork);
void complexFftLargeLevelInverse_avx(const RealFftTables* pTables, float* pData, int iOrder, int iDepth, float* pWork);
