#pragma once

// The SSE3 set's scaled magnitudes of complex integers, baseline code
// (kernels/shared/ScaledMagnitudeInt.inc). Nothing in the system calls them.

#include <cstdint>

// pDst[k] = sqrt(re^2 + im^2) * 2^-iScaleFactor rounded to the nearest
// integer, ties to even, at most 32767, for iLength >= 1 (re, im) pairs of
// pSrcComplex; exact for every scale factor (from 16 up the result is 0 or
// 1, from -16 down 0 or 32767). A refined reciprocal-square-root estimate
// and an exact integer correction, so the results are the same on every
// processor. Leaves MXCSR alone.
void computeMagnitudeComplexInt16Scaled_sse3(const std::int16_t* pSrcComplex, std::int16_t* pDst, int iLength,
                                             int iScaleFactor);

// The same with re = pRe[k] and im = pIm[k].
void computeMagnitudeSplitInt16Scaled_sse3(const std::int16_t* pRe, const std::int16_t* pIm, std::int16_t* pDst,
                                           int iLength, int iScaleFactor);

// pDst[k] = sqrt(re^2 + im^2) in double (the square sum rounded to double),
// times 2^-iScaleFactor, at most 2147483647, converted to the nearest
// integer, ties to even, for iLength >= 1 pairs of pSrcComplex. Valid for
// scale factors from -1023 to 1022. When the caller's MXCSR rounds
// otherwise, the call rounds to nearest and then puts the caller's rounding
// control back, keeping the flags raised meanwhile.
void computeMagnitudeComplexInt32Scaled_sse3(const std::int32_t* pSrcComplex, std::int32_t* pDst, int iLength,
                                             int iScaleFactor);
