#pragma once

// The SSE4 set's magnitude replacements and magnitude clamps of complex
// elements (interleaved (re, im) pairs, counted in pairs). No caller in the
// system: they test no argument (the length is at least 1, the pointers
// valid, the level at least 0) and report nothing. Levels and values are
// read once, before anything is written; an out-of-place kernel may be
// given pSrc == pDst, other overlaps are not supported. m is a pair's
// re*re + im*im and S the level's square, both in the element's precision
// (exact for int16, where (-32768, -32768) has m = 2^31 and counts as the
// largest magnitude).

#include <cstdint>

// Magnitude replacements by the pair *pValue: below, a pair with m < S
// (a NaN sum stays); above, a pair with not m <= S (a NaN sum too). In
// place, only the pairs that become the value are written.
void replaceBelowComplexInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                                   const std::int16_t* pValue);
void replaceAboveComplexInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                                   const std::int16_t* pValue);
void replaceBelowComplexFloat_sse4(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                   const float* pValue);
void replaceAboveComplexFloat_sse4(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                   const float* pValue);
void replaceBelowComplexDoubleInPlace_sse4(double* pSrcDst, int iLength, const double* pLevel, const double* pValue);
void replaceAboveComplexDoubleInPlace_sse4(double* pSrcDst, int iLength, const double* pLevel, const double* pValue);
void replaceBelowComplexDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                    const double* pValue);
void replaceAboveComplexDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                    const double* pValue);

// Magnitude clamps: from above, a pair with m > S, from below one with
// m < S, is scaled by sqrt(S / m), keeping its phase; from below, a zero
// pair becomes (level, +0). The int16 and double kernels clamp from above
// for every non-zero iMode, the float ones for iMode 1 only.
// - int16: each scaled part is |p| * sqrt(S / m) in double, rounded down
//   from above and up from below (within about 4e-11 of an integer it takes
//   that integer), saturated to 32767, with p's sign. Called with
//   pSrc == pDst, pairs that stay are not written.
// - double: exact division and root; a NaN sum is never flagged. Called
//   with pSrc == pDst, pairs that stay are not written.
// - float: by the reciprocal-square-root estimate r of M and one Newton
//   step, 0.5 * L * r * (3 - M * r * r), in groups of four pairs after
//   single pairs up to the destination's 16-byte boundary (a destination
//   off the 8-byte grid has none), the last pairs singly. A group with a
//   flagged pair multiplies each pair by that factor, M = m for the flagged
//   pairs and S for the others, which are so moved by a factor within about
//   2^-21 of 1. A group whose M are not all normal and finite (an infinite
//   sum, one below 2^-126, a level of 0) takes sqrt(S / m) with S and m in
//   double for its flagged pairs and leaves the others untouched. A NaN sum
//   is never flagged. A group or single pair with no flagged pair is
//   copied, or in place not written.
void clampMagnitudeComplexInt16_sse4(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                     int iMode);
void clampMagnitudeComplexFloatInPlace_sse4(const float* pLevel, float* pSrcDst, int iLength, int iMode);
void clampMagnitudeComplexFloat_sse4(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode);
void clampMagnitudeComplexDouble_sse4(const double* pLevel, const double* pSrc, double* pDst, int iLength, int iMode);
