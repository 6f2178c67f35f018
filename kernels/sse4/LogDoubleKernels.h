#pragma once

// The SSE4 set's double-precision logarithms, from the table method every
// set builds (kernels/shared/LogDouble.inc), the polynomial by Horner's
// rule. Nothing in the system calls them.

// pDst[i] = ln pSrc[i] within one unit in the last place, two elements per
// step (an odd last element paired with 1.0, only iCount results written).
// Returns 0, 2 when the first bad element was +0.0 (-inf written) or 4 when
// it had its sign bit set (0xFFF8000000000000 written); every element is
// computed. +inf stays +inf, a positive NaN comes out quiet, subnormals get
// their logarithm. A count of 0 or less does nothing.
int applyLogF64Kernel_sse4(const double* pSrc, double* pDst, int iCount);

// As applyLogF64Kernel_sse4, the result rounded to float: the bad elements
// give 0xFF800000 (+0.0) and 0xFFC00000 (sign bit set), +inf 0x7F800000.
int applyLogF64ToF32Kernel_sse4(const double* pSrc, float* pDst, int iCount);
