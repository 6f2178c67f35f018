#pragma once

// The AVX set's magnitude replacements and magnitude clamps of complex
// elements (interleaved (re, im) pairs, counted in pairs). No caller in the
// system: they test no argument (the count is at least 1, the pointers
// valid, the level at least 0; a negative one gives what the steps give) and
// report nothing. An int16 level comes as the low 16 bits of an int, every
// other level and value by pointer, read once before anything is written.
// An out-of-place kernel may be given pSrc == pDst, other overlaps are not
// supported. m is a pair's re*re + im*im and S the level's square, both in
// the element's precision (exact for int16, where (-32768, -32768) has
// m = 2^31 and counts as the largest magnitude).

#include <cstdint>

// Replacements by the pair *pValue: below, a pair with m < S (a NaN sum
// stays); above, a pair with not m <= S (a NaN sum too). In place, only the
// pairs that become the value are written.
void replaceBelowComplexInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level,
                                  const std::int16_t* pValue);
void replaceAboveComplexInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level,
                                  const std::int16_t* pValue);
void replaceBelowComplexFloat_avx(const float* pSrc, float* pDst, int iCount, const float* pLevel, const float* pValue);
void replaceAboveComplexFloat_avx(const float* pSrc, float* pDst, int iCount, const float* pLevel, const float* pValue);
void replaceBelowComplexDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLevel,
                                   const double* pValue);
void replaceBelowInPlaceComplexDouble_avx(double* pSrcDst, int iCount, const double* pLevel, const double* pValue);
void replaceAboveComplexDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLevel,
                                   const double* pValue);
void replaceAboveInPlaceComplexDouble_avx(double* pSrcDst, int iCount, const double* pLevel, const double* pValue);

// Magnitude clamps: from above a pair with S < m, from below one with
// not S <= m, is scaled by sqrt(S / m), keeping its phase. The int16 and
// double kernels clamp from above for every non-zero aboveFlag, the float
// ones for an aboveFlag of 1 only.
// - int16: exact flags; a zero pair from below becomes (level, 0); each
//   scaled part is trunc(|p| * sqrt(S / m) + a) in double with p's sign,
//   saturated to 16 bits, a = 1.25e-11 from above (a product a hair below
//   an integer reaches it) and 0.9999999999582077 from below (rounding up,
//   a product a hair above an integer stays at it).
// - double: exact division and root in double; from below a NaN sum is
//   flagged (the pair becomes NaNs) and a zero sum puts the level in the
//   real part beside the pair's own imaginary part.
// - float: by the reciprocal-square-root estimate r of M and one Newton
//   step, 0.5 * L * r * (3 - M * r * r), in groups of four pairs: one pair
//   alone first when bit 3 of the source's (in place, the array's) address
//   is set, the last two and one pairs as groups of their own. A group with
//   a flagged pair multiplies each pair by that factor, M = m for the
//   flagged pairs and S for the others, which are so moved by a factor
//   within about 2^-21 of 1; from below a zero pair gets the level added to
//   its real part and counts as unflagged. A group whose M are not all
//   normal and finite (an infinite sum, one below 2^-126, a NaN, S = 0)
//   takes sqrt(S / m) with S and m in double for its flagged pairs and
//   leaves the others untouched. A group with no flagged pair is copied, or
//   in place not written.
void clampToLevelComplexInt16_avx(int level, const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int aboveFlag);
void clampToLevelComplexFloat_avx(const float* pLevel, const float* pSrc, float* pDst, int iCount, int aboveFlag);
void clampToLevelInPlaceComplexFloat_avx(const float* pLevel, float* pSrcDst, int iCount, int aboveFlag);
void clampToLevelComplexDouble_avx(const double* pLevel, const double* pSrc, double* pDst, int iCount, int aboveFlag);
