#pragma once

// The SSE3 set's magnitude clamps and magnitude replacements of complex
// elements (interleaved (re, im) pairs, counted in pairs). No caller in the
// system: they test no argument (the length is at least 1, the pointers
// valid, the level at least 0) and report nothing. Levels and values are
// read once, before anything is written; an out-of-place kernel may be
// given pSrc == pDst, other overlaps are not supported. q is a pair's
// re*re + im*im and S the level's square, both in the element's precision
// (exact for int16, where (-32768, -32768) has q = 2^31).

#include <cstdint>

// Magnitude clamps: above, a pair with q > S, below one with q < S, is
// scaled by sqrt(S / q), keeping its phase; below, a zero pair gets the
// level in its real part. The int16 and double kernels clamp above for
// every non-zero iMode, the float ones for iMode 1 only.
// - int16: each scaled part is |p| * sqrt(S / q) in double, rounded down
//   above and up below (within about 4e-11 of an integer it takes that
//   integer), saturated to 32767, with p's sign; a zero pair gives
//   (level, 0). Called with pSrc == pDst, pairs that stay are not written.
// - double: exact division and root; a NaN sum is never flagged. Called
//   with pSrc == pDst, pairs that stay are not written.
// - float: by the reciprocal-square-root estimate, in blocks of four pairs
//   (after one head pair when the source, or the in-place array, sits at 8
//   mod 16; the last two or one pair as a block of repeats): a block with a
//   flagged pair multiplies every pair by 0.5 * L * r * (3 - Q * r * r),
//   r the estimate of Q, Q = q for flagged pairs and S for the others,
//   which are so perturbed by a factor within about 2^-21 of 1. A block
//   whose Q are not all normal and finite (an infinite sum, one below
//   2^-126, or a level of 0) takes sqrt(S / q) with S and q in double for
//   its flagged pairs and leaves the others untouched. A block with no
//   flagged pair is copied, or in place not written.
void clampMagnitudeComplexInt16_sse3(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                     int iMode);
void clampMagnitudeComplexDouble_sse3(const double* pLevel, const double* pSrc, double* pDst, int iLength, int iMode);
void clampMagnitudeInPlaceComplexFloat_sse3(const float* pLevel, float* pSrcDst, int iLength, int iMode);
void clampMagnitudeComplexFloat_sse3(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode);

// Magnitude replacements by the pair *pValue: below, a pair with q < S
// (a NaN sum stays); above, a pair with not q <= S (a NaN sum too). In
// place, only the pairs that become the value are written.
void replaceMagnitudeBelowComplexInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                            std::int16_t level, const std::int16_t* pValue);
void replaceMagnitudeAboveComplexInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                            std::int16_t level, const std::int16_t* pValue);
void replaceMagnitudeBelowInPlaceComplexDouble_sse3(double* pSrcDst, int iLength, const double* pLevel,
                                                    const double* pValue);
void replaceMagnitudeAboveInPlaceComplexDouble_sse3(double* pSrcDst, int iLength, const double* pLevel,
                                                    const double* pValue);
void replaceMagnitudeBelowComplexDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                             const double* pValue);
void replaceMagnitudeAboveComplexDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                             const double* pValue);
void replaceMagnitudeBelowComplexFloat_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                            const float* pValue);
void replaceMagnitudeAboveComplexFloat_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                            const float* pValue);
