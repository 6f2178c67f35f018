#pragma once

// The SSE3 set's magnitudes of complex doubles, of complex int16 pairs and
// of split complex floats (real parts in pRe, imaginary parts in pIm). No
// caller in the system: they test no argument (the length is at least 1,
// the pointers valid) and report nothing. Lengths count complex elements.

#include <cstdint>

// sqrt(re*re + im*im) in double with the exact root.
void computeMagnitudeSplitDouble_sse3(const double* pRe, const double* pIm, double* pDst, int iLength);
void computeMagnitudeComplexDouble_sse3(const double* pSrc, double* pDst, int iLength);

// By the reciprocal-square-root estimate r of q = re*re + im*im (in float):
// g = q * r, the magnitude g * 0.5 * (3 - r * g); q = 0 gives 0. Groups of
// eight (after single elements up to the destination's 16-byte boundary;
// the last ones in groups of four, two and one) in which some q is
// infinite or above 0 and below 2^-126, where the estimate gives no value,
// take the correctly rounded root instead.
void computeMagnitudeSplit_sse3(const float* pRe, const float* pIm, float* pDst, int iLength);

// q exact, rounded to float by the current rounding mode (2^31 for
// (-32768, -32768)), then by the estimate as above: q = 0 gives 0.
void computeMagnitudeComplexInt16_sse3(const std::int16_t* pSrc, float* pDst, int iLength);
