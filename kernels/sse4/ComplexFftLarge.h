#pragma once

#include "kernels/common/RealFftTables.h"

// The cache-blocked complex FFT of the SSE4 real FFT's large orders: M =
// 2^iComplexOrder values, complex orders 18 to 28 (real orders 19 to 29).
// A level of complex order k is 2^a rows of 2^(k - a) values (a = 4 for k =
// 18, 19 and 8 from 20, fftSplitTables_sse4): after the input's bit
// reversal every row is transformed in place, by the radix core
// (complexFftRadixCore*_sse4) when it holds at most 2^17 values or by a
// further level, and left in blocks of four values (four real parts, then
// four imaginary parts); then the a outer bits are done on slabs of 64
// columns of all rows, gathered into the work area, taken through their
// radix-8 and radix-4 stages there and scattered back. The outermost
// level's scatter turns the blocks back into interleaved pairs. Complex
// orders 26 to 28 have two levels.
//
// pTables is a record of realFftSetup_sse4 for real order iComplexOrder + 1:
// its pBitReversal, pRadixTwiddles (the innermost transforms' table) and
// apLevelTwiddles (one table per depth, outermost first). When the record
// scales the direction, its fScale multiplies each innermost transform's
// result once, before any outer stage. pWork holds the record's iWorkBytes
// at a 32-byte boundary. Offsets and sizes are 64-bit. Nothing is checked.

// pDst[k] = sum_n pSrc[n] e^(-2 pi i n k / M), interleaved, natural order;
// pSrc may be pDst, any 4-byte alignment of either, with the same bits; pSrc
// is not written when it differs. The bit reversal: at complex order 18 the
// permutations of the bit-reversal index, in place or copying; from 19 64 x
// 64 tiles through the work area by the tile and swap lists, in place, or
// out of place from the source's tiles straight into the destination's
// below 23 and from 23 after a copy in 64 MiB chunks.
void complexFftLargeForward_sse4(const RealFftTables* pTables, const float* pSrc, float* pDst, int iComplexOrder,
                                 float* pWork);

// The same with e^(+2 pi i n k / M) and iScaleInverse.
void complexFftLargeInverse_sse4(const RealFftTables* pTables, const float* pSrc, float* pDst, int iComplexOrder,
                                 float* pWork);

// One level in place: the 2^iComplexOrder values of pData, already in
// bit-reversed order, transformed with apLevelTwiddles[iDepth] and the
// deeper tables. At depth 0 the last scatter writes interleaved pairs;
// deeper the result stays in blocks of four values for the level above.
void complexFftLargeLevelForward_sse4(const RealFftTables* pTables, float* pData, int iComplexOrder, int iDepth,
                                      float* pWork);
void complexFftLargeLevelInverse_sse4(const RealFftTables* pTables, float* pData, int iComplexOrder, int iDepth,
                                      float* pWork);
