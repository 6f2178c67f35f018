#pragma once

// The AVX set's scaled magnitudes of complex 16-bit integers
// (kernels/shared/ScaledMagnitudeInt16.inc). Nothing in the system calls
// them; they test no argument (the count is at least 1, the pointers valid).

#include <cstdint>

// pDst[k] = sqrt(re^2 + im^2) * 2^-scaleFactor rounded to the nearest
// integer, ties to even, at most 32767, for iCount (re, im) pairs of pSrc;
// exact for every scale factor (from 16 up the result is 0 or 1, from -16
// down 0 or 32767), so the same on every processor. Leaves MXCSR alone.
void magnitudeScaledComplexInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int scaleFactor);

// The same with re = pRe[k] and im = pIm[k]; the arrays may have any
// alignment (the real one off the 4-byte grid, the imaginary one leads).
void magnitudeScaledSplitInt16_avx(const std::int16_t* pRe, const std::int16_t* pIm, std::int16_t* pDst, int iCount,
                                   int scaleFactor);
