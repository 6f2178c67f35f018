#pragma once

// The AVX set's double-precision logarithms, from the table method every set
// builds (kernels/shared/LogDouble.inc). Nothing in the system calls them.

// pDst[i] = ln pSrc[i] within one unit in the last place, two elements per
// step (an odd last element paired with 1.0). Returns 0, 2 when the first
// bad element was +0.0 (-inf written) or 4 when it had its sign bit set
// (0xFFF8000000000000 written); every element is computed. +inf stays +inf,
// a positive NaN comes out quiet, subnormals get their logarithm. A count of
// 0 or less does nothing.
int logDouble_avx(const double* pSrc, double* pDst, int iCount);

// As logDouble_avx, the result rounded to float: the bad elements give
// 0xFF800000 (+0.0) and 0xFFC00000 (sign bit set), +inf 0x7F800000.
int logDoubleToFloat_avx(const double* pSrc, float* pDst, int iCount);
