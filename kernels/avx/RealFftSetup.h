#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/RealFftTables.h"

#include <cstdint>

// The AVX set's real-FFT size query and set-up, with the table builders
// behind them. Orders 0 to 29 are served: 0-4 by the header alone, 5-7 with
// the split steps' tables, 8-19 with the radix FFT's too, 20-29 with the
// large-order FFT's tile lists, leaf table and level tables instead.
//
// Every twiddle comes from one quarter-wave sine table s[k] =
// sin(2 pi k / 2^d), k = 0..2^d/4: quarterSineTable (d = 10) up to order
// 10, one built into the init memory (d = order) above; cosines are read as
// the sines of the complementary index.

// The byte counts of the tables, init and work memory an order needs, each
// at any alignment (0: not needed). Checks in this order: iOrder outside
// 0..30 kernelBadFftOrder, a null pointer kernelNullPointer, iFlag not a
// FftScaling kernelBadFftFlag, iOrder 30 kernelBadFftOrder. iHint is not
// read.
KernelStatus realFftQuerySizes_avx(int iOrder, int iFlag, int iHint, int* piTablesBytes, int* piInitBytes,
                                   int* piWorkBytes);

// Builds the record and its tables in pTablesMem (and the sine table in
// pInitMem above order 10), memory of the queried sizes. Checks in this
// order: ppTables null kernelNullPointer, iOrder outside 0..29
// kernelBadFftOrder, pTablesMem null kernelNullPointer, iFlag
// kernelBadFftFlag (the header zeroed, iOrder and iHint written), order above
// 10 with pInitMem null kernelNullPointer. The record's iId is written last,
// once every table is built, so that a failed set-up never leaves a record
// a transform accepts; *ppTables is written on success only.
KernelStatus realFftSetup_avx(RealFftTables** ppTables, int iOrder, int iFlag, int iHint, std::uint8_t* pTablesMem,
                              std::uint8_t* pInitMem);

// sin(2 pi k / N) for k = 0..N/4 (N = 2^order, order > 10) into p, from the
// C runtime's double sin up to N/8 and its cos of the complementary angle
// above, each rounded to float once.
void buildQuarterSineTable_avx(int order, float* p);

// The radix of the pass of the complex FFT of 2^m points that starts with
// s index bits combined (s >= 2; the first pass, radix 4, combines 2):
// 8 or 4.
int radixPassRadix_avx(int m, int s);

// The radix complex FFT's twiddle table for M = 2^m points at p (32-byte
// aligned): one section per pass after the first, in pass order; per block
// of k (4 in the second pass, 8 later), per leg j = 1..R-1, the cos(2 pi j k
// / L) values then the -sin ones. M - 4 complex slots used, the last 4 zero.
// Reads the sine table of resolution 2^sineOrder. Nothing for m <= 3.
// Returns the first 32-byte boundary after the M slots.
float* buildRadixTwiddles_avx(int m, const float* sine, int sineOrder, float* p);

// The forward split step's table for N = 2^order: below order 19 the N/4
// pairs (0.5 cos, 0.5 - 0.5 sin) of 2 pi k / N (the second formed in double)
// for k = 1..N/4, stored two by two high first (k = 2, 1, 4, 3, ...); from
// order 19 the two-level table: 1024 fine pairs (cos, -sin) for k = 1..1024
// in the same order, then N/4096 coarse pairs (cos, -sin)(2 pi 1024 j / N).
// Returns the next 32-byte boundary.
float* buildForwardPostTwiddles_avx(int order, const float* sine, int sineOrder, float* p);

// The inverse split step's table: the pairs (cos, -sin) in the same order
// and sizes; from order 19 the same two-level table as the forward one.
float* buildInversePreTwiddles_avx(int order, const float* sine, int sineOrder, float* p);

// The tables of one level of the large-order FFT of complex order m >= 19
// at depth (0 outermost), built at p (32-byte aligned): first the next
// level (m - a >= 19) or the leaves' radix twiddles (pRadixTwiddles, and
// iWorkBytes the leaves' 8 2^(m-a) bytes rounded up to 32); then the level's
// pass twiddles, pointed to by apLevelTwiddles[depth], with 8 2^(m-1) bytes
// reserved for them; iWorkBytes raised to at least 8 2^b. The pass twiddles,
// for the 2^a rows of D = 2^(m-a) columns: per block of 2^(b-a) columns, per
// stage (radix 4 where 2, 4 or 6 bits remain, else 8), per row group g, per
// 8 columns, per leg j, the 8 cos then the 8 -sin of 2 pi j p / L at the
// positions p = g D + column. The last stage (radix 4) keeps only the first
// half of its row groups and the legs 1 and 2. a and b from fftSplitTables_avx.
// Returns the end of the reserved bytes.
float* buildLargeOrderTwiddles_avx(RealFftTables* pTables, int m, int depth, const float* sine, int sineOrder,
                                   float* p);

// The large-order tables of complex order m = 19..28 from p, the header's
// end: the tile and swap lists of buildLargeBitReversal(m, 6), then the
// levels (buildLargeOrderTwiddles_avx at depth 0) and iWorkBytes at least
// 65536 for the two tiles. Returns the end of the reserved bytes.
float* setupLargeOrder_avx(RealFftTables* pTables, int m, const float* sine, int sineOrder, std::int32_t* p);

// The AVX set's large-order split per complex order: a(m) 4 and b(m) 10 for
// m = 19..22, 8 and 14 from 23.
extern const FftSplitTables fftSplitTables_avx;
