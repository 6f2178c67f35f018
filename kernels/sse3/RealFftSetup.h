#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/RealFftTables.h"

#include <cstdint>

// The SSE3 set's real-FFT size query and set-up, with the table builders
// behind them, for orders 0 to 29: 0-4 by the header alone, 5-6 with the
// split steps' tables, 7-17 with the bit-reversal index and the radix
// twiddles too, 18-29 with the large-order path's tables
// (kernels/sse3/RealFftLargeSetup.h) instead of the radix twiddles.
//
// Every twiddle is an entry of one quarter-wave sine table S[k] =
// sin(2 pi k / 2^T), k = 0..2^T/4, or that entry negated as 0 - S[k] (so
// no zero is -0): quarterSineTable (T = 10) up to order 10, one built into
// the init memory (T = order) above. Built for baseline x86-64: level 3
// runs it.

// The byte counts of the tables, init and work memory an order needs, each
// with the slack for any alignment (0: not needed). Checks in this order:
// iOrder outside 0..30 kernelBadFftOrder, a null pointer kernelNullPointer,
// iFlag not a FftScaling kernelBadFftFlag, iOrder 30 kernelBadFftOrder;
// nothing written on an error. iHint is not read.
KernelStatus realFftQuerySizes_sse3(int iOrder, int iFlag, int iHint, int* piTablesBytes, int* piInitBytes,
                                    int* piWorkBytes);

// Builds the record and its tables in pTablesMem (and the sine table in
// pInitMem above order 10), memory of the queried sizes at any alignment.
// Checks in this order: ppTables null kernelNullPointer, iOrder outside
// 0..29 kernelBadFftOrder, pTablesMem null kernelNullPointer; then the
// record at the first 32-byte boundary has its 136 header bytes cleared and
// iOrder and iHint written; iFlag not a FftScaling kernelBadFftFlag, an
// order above 10 with pInitMem null kernelNullPointer. iId is written last,
// once every table is built, so that a failed set-up never leaves a record
// a transform accepts; *ppTables is written on success only.
KernelStatus realFftSetup_sse3(RealFftTables** ppTables, int iOrder, int iFlag, int iHint, std::uint8_t* pTablesMem,
                               std::uint8_t* pInitMem);

// The set-up's clearing of the header: pDst null kernelNullPointer, iBytes
// <= 0 kernelBadLength, else iBytes zero bytes from pDst by
// setZeroKernel_sse3.
KernelStatus setZeroBytes_sse3(void* pDst, int iBytes);

// The quarter-wave sine table of order 11..29 at dst: entries 0..N/8 are
// sin(2 pi k / N), the others cos(2 pi (N/4 - k) / N), each from the C
// runtime's double function rounded once. Returns the first 32-byte
// boundary at or after its N/4 + 1 floats.
float* buildQuarterSineTable_sse3(int order, float* dst);

// The split steps' tables of real order 5..29 at dst, 32-byte aligned. Up
// to order 18, N/16 groups of eight floats: group g holds, for the angles
// 2 pi j / N of j = 4g+2, 4g+1, 4g+4, 4g+3 in that lane order, four first
// values then four second values: forward (0.5 cos, 0.5 - 0.5 sin, the
// latter in double from the float sine and rounded once), inverse (cos,
// -sin). From order 19 both tables are equal: 1024 fine pairs (cos, -sin)
// of j = 1..1024 in the same groups, then N/4096 coarse pairs (cos, -sin)
// of 2 pi 1024 t / N, t in order, as plain pairs. Each returns the first
// 32-byte boundary after its pairs.
float* buildForwardPostTwiddles_sse3(int order, const float* S, int T, float* dst);
float* buildInversePreTwiddles_sse3(int order, const float* S, int T, float* dst);
