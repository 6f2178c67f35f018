#pragma once

// The SSE4 set's out-of-place single-precision logarithm. Nothing in the
// system calls it.

// pDst[i] = ln pSrc[i] for iCount >= 1 elements, by the steps of
// applyLogKernel_sse4 and with its special values: +0.0 gives -inf, a source
// with its sign bit set the NaN 0xFFC00000, +inf stays +inf, a NaN comes
// out quiet (a quiet one as it was), positive subnormals get their
// logarithm. Returns 0, 2 when the first bad element was +0.0 or 4 when it
// had its sign bit set; every element is written.
//
// From 32 elements, with pSrc at pDst's offset within 16 bytes and pDst on
// the floats' grid, a head of single groups brings pDst to 16 bytes and
// the two-pass path (one division for two vectors) runs the whole blocks of
// 8 after it; otherwise, and for the last 1 to 7 elements, groups of four
// divide each. The two paths may round a result apart by an ulp;
// applyLogKernel_sse4 takes the same paths on an array at pDst's address and
// gives the same bits. pScratch: 16-byte aligned, 32 bytes per block
// of the two-pass path (4 * iCount bytes always do); it holds the blocks'
// exponents meanwhile, and pDst their reduced values. pDst overlaps no
// source element but its own.
int applyLogOutOfPlaceKernel_sse4(const float* pSrc, float* pDst, int iCount, void* pScratch);
