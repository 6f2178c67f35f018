#pragma once

#include "kernels/common/RealFftTables.h"

// The cache-blocked complex FFT of the SSE3 real FFT's large orders: M =
// 2^iComplexOrder values, complex orders 17 to 28 (real orders 18 to 29).
// A level of complex order k is 2^V rows of A = 2^(k - V) values (V, and the
// block parameter B, from fftSplitTables_sse3): after the input's bit
// reversal every row is transformed in place, by the permuted radix FFT
// when A <= 2^16 or by a further level, and left in blocks of four values
// (four real parts, then four imaginary parts); then the V outer bits are
// done on blocks of C = 2^(B - V) columns of all rows, gathered into the
// work area, taken through their radix-8 and radix-4 stages there and
// scattered back. The outermost level's scatter turns the blocks back into
// interleaved pairs.
//
// pTables is a record of realFftSetup_sse3 for real order iComplexOrder + 1:
// its pBitReversal, pRadixTwiddles (the innermost transforms' table) and
// apLevelTwiddles (one table per depth, outermost first). When the record
// scales the direction, its fScale multiplies each innermost transform's
// result once, before any outer stage. pWork holds the record's iWorkBytes
// at a 32-byte boundary. Offsets and sizes are 64-bit. SSE2 only: level 3
// runs it. Nothing is checked.

// pDst[k] = sum_n pSrc[n] e^(-2 pi i n k / M), interleaved, natural order;
// pSrc may be pDst, any 4-byte alignment of either; pSrc is not written
// when it differs. The bit reversal: at complex order 17 the permutations of
// the bit-reversal index, in place or copying; at 18 and 19 a copy of pSrc,
// when it differs, then the in-place permutation; from 20 a copy in 8 MiB
// chunks, then 64 x 64 tiles exchanged through the work area by the tile and
// swap lists.
void complexFftLargeForward_sse3(const RealFftTables* pTables, const float* pSrc, float* pDst, int iComplexOrder,
                                 float* pWork);

// The same with e^(+2 pi i n k / M) and iScaleInverse.
void complexFftLargeInverse_sse3(const RealFftTables* pTables, const float* pSrc, float* pDst, int iComplexOrder,
                                 float* pWork);

// One inner level (depth >= 1) in place: the 2^iComplexOrder values of
// pData, already in bit-reversed order, transformed with
// apLevelTwiddles[iDepth] and the deeper tables; the result stays in blocks
// of four values for the level above.
void complexFftLargeForwardLevel_sse3(const RealFftTables* pTables, float* pData, int iComplexOrder, int iDepth,
                                      float* pWork);
void complexFftLargeInverseLevel_sse3(const RealFftTables* pTables, float* pData, int iComplexOrder, int iDepth,
                                      float* pWork);
