#pragma once

// The SSE3 set's clamps, replacements and absolute values of floats,
// doubles, 16-bit and 32-bit integers, from the rules every set shares
// (kernels/shared/ElementThresholds.inc). No caller in the system: they test
// no argument (the length is at least 1, the pointers valid) and report
// nothing. Levels and values are read once, before anything is written. An
// out-of-place kernel may be given pSrc == pDst; other overlaps are not
// supported. In-place kernels marked "unchanged blocks unwritten" store
// only the vectors and elements whose bits change.

#include <cstdint>

// Clamp at a level. Above: x becomes (x < level) ? x : level; below:
// x becomes (x > level) ? x : level, so a NaN and an element equal to the
// level take the level's bits. The float kernels clamp above for iMode 1
// only, the others for every non-zero iMode.
void clampAtLevelInPlace_sse3(const float* pLevel, float* pSrcDst, int iLength, int iMode);
void clampAtLevel_sse3(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode);
void clampAtLevelInt16_sse3(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength, int iMode);
void clampAtLevelDouble_sse3(const double* pLevel, const double* pSrc, double* pDst, int iLength, int iMode);
void clampAtLevelInPlaceDouble_sse3(const double* pLevel, double* pSrcDst, int iLength, int iMode);

// Elements below (clampBelow) or above (clampAbove) the level become the
// level, signed. In place: unchanged blocks unwritten.
void clampBelowInPlaceInt32_sse3(std::int32_t* pSrcDst, int iLength, std::int32_t level);
void clampBelowInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);
void clampAboveInPlaceInt32_sse3(std::int32_t* pSrcDst, int iLength, std::int32_t level);
void clampAboveInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);

// Below: x stays where level <= x, else (a NaN too) becomes the value.
// Above: x becomes the value where level < x, else (a NaN too) stays. In
// place: unchanged blocks unwritten.
void replaceBelowDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel, const double* pValue);
void replaceAboveDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel, const double* pValue);
void replaceBelowInPlaceDouble_sse3(double* pSrcDst, int iLength, const double* pLevel, const double* pValue);
void replaceAboveInPlaceDouble_sse3(double* pSrcDst, int iLength, const double* pLevel, const double* pValue);
void replaceBelowInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                            std::int16_t value);
void replaceAboveInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                            std::int16_t value);

// x below the lower level (not lo <= x, so a NaN too) becomes the lower
// value, x above the upper level the upper value, others stay. An element
// both below and above (a lower level above the upper one) takes the lower
// value. replaceOutsideInPlaceInt32_sse3: unchanged blocks unwritten.
void replaceOutsideInPlace_sse3(float* pSrcDst, int iLength, const float* pLevelLo, const float* pValueLo,
                                const float* pLevelHi, const float* pValueHi);
void replaceOutside_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevelLo, const float* pValueLo,
                         const float* pLevelHi, const float* pValueHi);
void replaceOutsideInPlaceDouble_sse3(double* pSrcDst, int iLength, const double* pLevelLo, const double* pValueLo,
                                      const double* pLevelHi, const double* pValueHi);
void replaceOutsideDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevelLo,
                               const double* pValueLo, const double* pLevelHi, const double* pValueHi);
void replaceOutsideInPlaceInt16_sse3(std::int16_t* pSrcDst, int iLength, std::int16_t levelLo, std::int16_t valueLo,
                                     std::int16_t levelHi, std::int16_t valueHi);
void replaceOutsideInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t levelLo,
                              std::int16_t valueLo, std::int16_t levelHi, std::int16_t valueHi);
void replaceOutsideInPlaceInt32_sse3(std::int32_t* pSrcDst, int iLength, std::int32_t levelLo, std::int32_t valueLo,
                                     std::int32_t levelHi, std::int32_t valueHi);
void replaceOutsideInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t levelLo,
                              std::int32_t valueLo, std::int32_t levelHi, std::int32_t valueHi);

// Absolute value clamped from above: max(min(x, level), 0 - level), a NaN
// becoming the level. For a level of at least 0 (not the most negative
// integer, whose negation wraps).
void clampAbsAbove_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel);
void clampAbsAboveDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel);
void clampAbsAboveInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level);
void clampAbsAboveInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);

// Absolute value raised to the level, the sign kept: 0 becomes +level, -0
// -level, a NaN its own sign with the level's magnitude. For a level above
// 0 (int16 at most 32767). A level of +0 is outside that range: the 32-bit
// kernel then leaves every element as it is, the 16-bit one gives 0
// everywhere, and the floating-point ones give (x > 0) ? x : +0.
void clampAbsBelow_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel);
void clampAbsBelowDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel);
void clampAbsBelowInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level);
void clampAbsBelowInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);

// |x|: doubles by clearing the sign bit (a NaN loses its sign); the
// integers saturate, the most negative value giving the largest.
void applyAbsDouble_sse3(const double* pSrc, double* pDst, int iLength);
void applyAbsInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength);
void applyAbsInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength);
