#pragma once

// The SSE4 set's scaled magnitudes of complex integers, from the body the
// SSE sets share (kernels/shared/ScaledMagnitudeInt.inc). Nothing in the
// system calls them.

#include <cstdint>

// pDst[k] = sqrt(re^2 + im^2) * 2^-iScaleFactor rounded to the nearest
// integer, ties to even, at most 32767, for iCount >= 1 (re, im) pairs of
// pSrc; exact for every scale factor (at 16 the result is 1 for square sums
// above 2^30 and 0 else, from 17 up always 0; from -16 down 0 or 32767). A
// refined reciprocal-square-root estimate and an exact integer correction,
// so the results are the same on every processor. Leaves MXCSR alone.
void computeMagnitudeI16ScaledKernel_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int iScaleFactor);

// The same with re = pRe[k] and im = pIm[k]; either array may be off the
// 16-byte grid.
void computeMagnitudeSplitI16ScaledKernel_sse4(const std::int16_t* pRe, const std::int16_t* pIm, std::int16_t* pDst,
                                               int iCount, int iScaleFactor);

// pDst[k] = sqrt(re^2 + im^2) in double (the square sum rounded to double),
// times 2^-iScaleFactor, at most 2147483647, converted to the nearest
// integer, ties to even, for iCount >= 1 pairs of pSrc, two a step. Valid
// for scale factors from -1023 to 1022. When the caller's MXCSR rounds
// otherwise, the call rounds to nearest and then puts the caller's rounding
// control back, keeping the flags raised meanwhile.
void computeMagnitudeI32ScaledKernel_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, int iScaleFactor);
