#pragma once

// The SSE4 set's magnitudes of split complex floats, of complex doubles
// (interleaved and split) and of complex int16 pairs. No caller in the
// system: they test no argument (the count is at least 1, the pointers
// valid) and report nothing. Counts are complex elements.

#include <cstdint>

// By the reciprocal-square-root estimate r of q = re*re + im*im (in float)
// and the Newton step of computeMagnitudeKernel_sse4: g = q * r, the
// magnitude (g * -0.5) * (r * g - 3); q = 0 gives 0, a NaN q gives q.
// Single elements up to the destination's 16-byte boundary, then groups of
// eight, then of four, two and one. A group in which some q is infinite or
// above 0 and below 2^-126, where the estimate gives no value, takes the
// correctly rounded roots instead, as the interleaved magnitude does. The
// roles of pRe and pIm are interchangeable.
void computeMagnitudeSplitKernel_sse4(const float* pRe, const float* pIm, float* pDst, int iCount);

// sqrt(re*re + im*im) in double with the exact root: one element up to the
// destination's 16-byte boundary, then two a step.
void computeMagnitudeF64Kernel_sse4(const double* pSrc, double* pDst, int iCount);
void computeMagnitudeSplitF64Kernel_sse4(const double* pRe, const double* pIm, double* pDst, int iCount);

// q exact as a 32-bit integer, rounded to float by the current rounding
// mode (2^31 for (-32768, -32768), whose sum wraps), then by the estimate
// as above: the magnitude g * 0.5 * (3 - r * g), q = 0 gives 0.
void computeMagnitudeI16Kernel_sse4(const std::int16_t* pSrc, float* pDst, int iCount);
