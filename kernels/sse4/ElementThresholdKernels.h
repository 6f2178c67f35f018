#pragma once

// The SSE4 set's replacements, clamps, symmetric clamps, magnitude floors
// and absolute values of floats, doubles, 16-bit and 32-bit integers, from
// the rules every set shares (kernels/shared/ElementThresholds.inc). No
// caller in the system: they test no argument (the length is at least 1,
// the pointers valid) and report nothing. Levels and values are read once,
// before anything is written. An out-of-place kernel may be given
// pSrc == pDst; other overlaps are not supported. In-place kernels marked
// "unchanged blocks unwritten" store only the vectors and elements whose
// bits change.

#include <cstdint>

// Below: x stays where level <= x, else (a NaN too) becomes the value.
// Above: x becomes the value where level < x, else (a NaN too) stays. In
// place: unchanged blocks unwritten.
void replaceBelowDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel, const double* pValue);
void replaceAboveDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel, const double* pValue);
void replaceBelowDoubleInPlace_sse4(double* pSrcDst, int iLength, const double* pLevel, const double* pValue);
void replaceAboveDoubleInPlace_sse4(double* pSrcDst, int iLength, const double* pLevel, const double* pValue);
void replaceBelowInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                            std::int16_t value);
void replaceAboveInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                            std::int16_t value);

// x below the low level (not lo <= x, so a NaN too) becomes the low value,
// x above the high level the high value, others stay. An element both below
// and above (a low level above the high one) takes the low value.
// replaceOutsideInt32InPlace_sse4: unchanged blocks unwritten.
void replaceOutsideFloatInPlace_sse4(float* pSrcDst, int iLength, const float* pLowLevel, const float* pLowValue,
                                     const float* pHighLevel, const float* pHighValue);
void replaceOutsideFloat_sse4(const float* pSrc, float* pDst, int iLength, const float* pLowLevel,
                              const float* pLowValue, const float* pHighLevel, const float* pHighValue);
void replaceOutsideDoubleInPlace_sse4(double* pSrcDst, int iLength, const double* pLowLevel, const double* pLowValue,
                                      const double* pHighLevel, const double* pHighValue);
void replaceOutsideDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLowLevel,
                               const double* pLowValue, const double* pHighLevel, const double* pHighValue);
void replaceOutsideInt16InPlace_sse4(std::int16_t* pSrcDst, int iLength, std::int16_t lowLevel, std::int16_t lowValue,
                                     std::int16_t highLevel, std::int16_t highValue);
void replaceOutsideInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t lowLevel,
                              std::int16_t lowValue, std::int16_t highLevel, std::int16_t highValue);
void replaceOutsideInt32InPlace_sse4(std::int32_t* pSrcDst, int iLength, std::int32_t lowLevel, std::int32_t lowValue,
                                     std::int32_t highLevel, std::int32_t highValue);
void replaceOutsideInt32_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t lowLevel,
                              std::int32_t lowValue, std::int32_t highLevel, std::int32_t highValue);

// Clamp to the level. min: x becomes (x < level) ? x : level; max: x
// becomes (x > level) ? x : level, so a NaN and an element equal to the
// level take the level's bits. The float kernels take the minimum for
// iMode 1 only, the double and int16 ones for every non-zero iMode.
void clampLevelFloatInPlace_sse4(const float* pLevel, float* pSrcDst, int iLength, int iMode);
void clampLevelFloat_sse4(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode);
void clampLevelDoubleInPlace_sse4(const double* pLevel, double* pSrcDst, int iLength, int iMode);
void clampLevelDouble_sse4(const double* pLevel, const double* pSrc, double* pDst, int iLength, int iMode);
void clampLevelInt16_sse4(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength, int iMode);

// Elements below (clampBelow) or above (clampAbove) the level become the
// level, signed. In place: unchanged blocks unwritten.
void clampBelowInt32InPlace_sse4(std::int32_t* pSrcDst, int iLength, std::int32_t level);
void clampBelowInt32_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);
void clampAboveInt32InPlace_sse4(std::int32_t* pSrcDst, int iLength, std::int32_t level);
void clampAboveInt32_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);

// Symmetric clamps: max(min(x, level), 0 - level) with the clamps'
// comparisons, a NaN becoming +level. For a level of at least 0; the
// integers' negation wraps, so the most negative level is outside that
// range. The uint16 kernel takes min(max(x, level), n) on unsigned 16-bit
// values, n = 65536 - level (0 for a level of 0).
void clampSymmetricFloat_sse4(const float* pSrc, float* pDst, int iLength, const float* pLevel);
void clampSymmetricDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel);
void clampSymmetricInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level);
void clampSymmetricUint16_sse4(const std::uint16_t* pSrc, std::uint16_t* pDst, int iLength, std::uint16_t level);
void clampSymmetricInt32_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);

// Magnitude floors: the sign of x with the larger of |x| and the level; +0
// becomes +level, -0 -level, a NaN the level with the NaN's sign. The int32
// kernel: x >= 0 becomes max(x, level), x < 0 min(x, 0 - level). For a
// level above 0. With a level of +0 the float and double kernels give
// (x > 0) ? x : +0 and the int32 kernel leaves every element as it is.
void raiseMagnitudeFloat_sse4(const float* pSrc, float* pDst, int iLength, const float* pLevel);
void raiseMagnitudeDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel);
void raiseMagnitudeInt32_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);

// |x|: doubles by clearing the sign bit (a NaN loses its sign); the
// integers saturate, the most negative value giving the largest.
void absDouble_sse4(const double* pSrc, double* pDst, int iLength);
void absInt16Saturated_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength);
void absInt32Saturated_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength);
