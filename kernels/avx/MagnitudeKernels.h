#pragma once

#include "kernels/common/KernelStatus.h"

// Magnitudes of complex values, sqrt(re * re + im * im) in single
// precision, from the processor's reciprocal-square-root estimate with one
// Newton step where that is safe, exact elsewhere.

// pDst[k] = the magnitude of the pair (pSrcComplex[2k], pSrcComplex[2k+1])
// for iNumComplex pairs. Either pointer null: kernelNullPointer (even with a
// bad count); iNumComplex < 1: kernelBadLength; else kernelOk.
KernelStatus computeMagnitude_avx(const float* pSrcComplex, float* pDst, int iNumComplex);

// The kernel behind computeMagnitude_avx. With m = re * re + im * im, a
// result is either the estimate, (t * -0.5) * (t * r - 3) with r the
// reciprocal-square-root estimate of m and t = m * r, or the correctly
// rounded root of m. One pair at a time while the destination's address
// has bit 2 or 3 set, each by the estimate unless m is below 2^-126, NaN or
// infinite; then groups of eight pairs, each group all by the estimate
// unless one of its sums is not above 2^-126 (NaN included) or is infinite,
// in which case all eight are exact; the last 1 to 7 pairs as one group by
// the same rule, with nothing read past the last pair or written past the
// last result. pDst may start at pSrc's first float (in place); no other
// overlap is allowed. Tests nothing.
void magnitudeComplexFloat_avx(const float* pSrc, float* pDst, int iCount);
