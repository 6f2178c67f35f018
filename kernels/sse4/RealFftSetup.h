#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/RealFftTables.h"

#include <cstdint>

// The SSE4 set's real-FFT size query and set-up, with the table builders
// behind them. Both serve orders 0 to 29: 0-4 by the header alone, 5-6 with
// the split steps' tables, 7-18 with the radix FFT's too, 19-29 with the
// large-order FFT's (setupLargeOrder_sse4) instead.
//
// Every twiddle comes from one quarter-wave sine table s[k] =
// sin(2 pi k / 2^d), k = 0..2^d/4: quarterSineTable (d = 10) up to order
// 10, one built into the init memory (d = order) above; cosines are read as
// the sines of the complementary index. The sine table and the split-step
// tables hold the AVX set's values in its layout; this set's split-step
// tables turn two-level from order 21.
//
// A record carries no mark of the set that built it (every set writes iId
// realFftTablesId): it must be used with this set's transforms only.

// The byte counts of the tables, init and work memory an order needs, each
// at any alignment (0: not needed). Checks in this order: iOrder outside
// 0..30 kernelBadFftOrder, a null pointer kernelNullPointer, iFlag not a
// FftScaling kernelBadFftFlag, iOrder 30 kernelBadFftOrder. iHint is not
// read.
KernelStatus realFftQuerySizes_sse4(int iOrder, int iFlag, int iHint, int* piTablesBytes, int* piInitBytes,
                                    int* piWorkBytes);

// The tables and work bytes of the large-order path for complex order m =
// 18..28, before the split steps' tables: level by level, the leaf's radix
// table and work area, 8 2^(m-1) bytes of level twiddles and at least 8 2^b
// work bytes per level; at the top level the bit-reversal index (m = 18) or
// the tile and swap lists (m >= 19) and at least 65536 work bytes.
FftLargeOrderSizes realFftLargeSizes_sse4(int m);

// Builds the record and its tables in pTablesMem (and the sine table in
// pInitMem above order 10), memory of the queried sizes. Checks in this
// order: ppTables null kernelNullPointer, iOrder outside 0..29
// kernelBadFftOrder, pTablesMem null kernelNullPointer; then the record at
// the first 32-byte boundary has its 136 header bytes cleared and iOrder and
// iHint written; iFlag not a FftScaling kernelBadFftFlag, order above 10
// with pInitMem null kernelNullPointer. The record's iId is written last,
// once every table is built, so that a failed set-up never leaves a record
// a transform accepts; *ppTables is written on success only.
KernelStatus realFftSetup_sse4(RealFftTables** ppTables, int iOrder, int iFlag, int iHint, std::uint8_t* pTablesMem,
                               std::uint8_t* pInitMem);

// The set-up's clearing of the header: p null kernelNullPointer, iBytes <= 0
// kernelBadLength, else iBytes zero bytes from p.
KernelStatus zeroBytes_sse4(std::uint8_t* p, int iBytes);

// The quarter-wave sine table of resolution 2^order (order >= 2) at p: above
// order 10 the AVX set's values (kernels/common/FftTableBuilders.h), up to
// 10 every 2^(10-order)-th entry of quarterSineTable. Returns the next
// 32-byte boundary after its N/4 + 1 floats.
float* buildQuarterSineTable_sse4(int order, float* p);

// The radix of the pass of the complex FFT of 2^m points that starts with
// s index bits combined (s >= 2; the first pass, radix 4, combines 2): the
// radix-4 passes first (none, one or two as m - 2 is 0, 2 or 1 modulo 3),
// radix 8 after them.
int radixPassRadix_sse4(int m, int s);

// The radix complex FFT's twiddle table for M = 2^m points at p (32-byte
// aligned): one section per pass after the first, in pass order; per block
// of 4 consecutive k, per leg j = 1..R-1, the 4 cos(2 pi j k / L) values
// then the 4 -sin ones. The first M - 4 complex slots are written, nothing
// for m <= 3. Reads the sine table of resolution 2^sineOrder. Returns the
// first 32-byte boundary after the M slots.
float* buildRadixTwiddles_sse4(int m, const float* sine, int sineOrder, float* p);

// The split steps' tables of kernels/common/FftTableBuilders.h, two-level
// from order 21. Each returns the next 32-byte boundary.
float* buildForwardPostTwiddles_sse4(int order, const float* sine, int sineOrder, float* p);
float* buildInversePreTwiddles_sse4(int order, const float* sine, int sineOrder, float* p);

// The large-order tables of complex order m = 18..28 from p, the header's
// end: the bit-reversal index (m = 18) or the tile and swap lists of
// buildLargeBitReversal(m, 6) (from 19, with iWorkBytes at least 65536 for
// the two tiles), then the levels from the next 32-byte boundary
// (buildLevelTwiddles_sse4 at depth 0). Returns the end of the reserved
// bytes, a 32-byte boundary.
float* setupLargeOrder_sse4(RealFftTables* pTables, int m, const float* sine, int sineOrder, std::int32_t* p);

// Level m at depth from p: first its inner part (m - a <= 17: the radix
// table of 2^(m - a) points, pRadixTwiddles, and iWorkBytes R32(8 2^(m - a));
// otherwise the level m - a at depth + 1), then this level's table,
// apLevelTwiddles[depth], 4 2^m bytes reserved, and iWorkBytes raised to the
// slab's 8 2^b. The table holds, per slab of 64 columns, per outer stage in
// pass order (radix 4 while 2, 4 or 6 bits are left, else radix 8), per row
// group g of the stage and per 4 columns, per leg j, the 4 cos then the 4
// -sin of 2 pi j p / L at the positions p = g 2^(m - a) + column; the last
// stage (radix 4) keeps only the first half of its row groups and the legs
// 1 and 2. a and b from fftSplitTables_sse4. Returns the end of the reserved
// bytes.
float* buildLevelTwiddles_sse4(RealFftTables* pTables, int m, int depth, const float* sine, int sineOrder, float* p);

// The SSE4 set's large-order split per complex order: a(m) 4 and b(m) 10 for
// m = 18, 19, 8 and 14 from 20, 0 below 18.
extern const FftSplitTables fftSplitTables_sse4;
