#pragma once

// The AVX set's replacements and clamps of real elements: doubles, floats,
// 16-bit and 32-bit integers. No caller in the system: they test no argument
// (the count is at least 1, the pointers valid) and report nothing. Integer
// levels and values come by value (an int16 one as the low 16 bits of an
// int), floating-point ones by pointer, read once before anything is
// written. An out-of-place kernel may be given pSrc == pDst; other overlaps
// are not supported. In-place kernels store only the vectors and elements
// whose bits change.

#include <cstdint>

// Below: x stays where level <= x, else (a NaN too) becomes the value.
// Above: x becomes the value where level < x, else (a NaN too) stays.
void replaceBelowDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLevel, const double* pValue);
void replaceBelowInPlaceDouble_avx(double* pSrcDst, int iCount, const double* pLevel, const double* pValue);
void replaceAboveDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLevel, const double* pValue);
void replaceAboveInPlaceDouble_avx(double* pSrcDst, int iCount, const double* pLevel, const double* pValue);
void replaceBelowInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level, int value);
void replaceAboveInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level, int value);

// The low value where not low level <= x (a NaN too), the high value where
// high level < x, else x. Callers give low level <= high level; should an
// element be below the low level and above the high one, it takes the low
// value.
void replaceOutsideFloat_avx(const float* pSrc, float* pDst, int iCount, const float* pLowLevel, const float* pLowValue,
                             const float* pHighLevel, const float* pHighValue);
void replaceOutsideInPlaceFloat_avx(float* pSrcDst, int iCount, const float* pLowLevel, const float* pLowValue,
                                    const float* pHighLevel, const float* pHighValue);
void replaceOutsideDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLowLevel,
                              const double* pLowValue, const double* pHighLevel, const double* pHighValue);
void replaceOutsideInPlaceDouble_avx(double* pSrcDst, int iCount, const double* pLowLevel, const double* pLowValue,
                                     const double* pHighLevel, const double* pHighValue);
void replaceOutsideInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int lowLevel, int lowValue,
                             int highLevel, int highValue);
void replaceOutsideInPlaceInt16_avx(std::int16_t* pSrcDst, int iCount, int lowLevel, int lowValue, int highLevel,
                                    int highValue);
void replaceOutsideInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, std::int32_t lowLevel,
                             std::int32_t lowValue, std::int32_t highLevel, std::int32_t highValue);
void replaceOutsideInPlaceInt32_avx(std::int32_t* pSrcDst, int iCount, std::int32_t lowLevel, std::int32_t lowValue,
                                    std::int32_t highLevel, std::int32_t highValue);

// Clamp to the level: for a non-zero aboveFlag x becomes (x < level) ? x :
// level, for 0 (x > level) ? x : level, so a NaN and an element equal to
// the level take the level's bits.
void clampToLevelInt16_avx(int level, const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int aboveFlag);
void clampToLevelDouble_avx(const double* pLevel, const double* pSrc, double* pDst, int iCount, int aboveFlag);
void clampToLevelInPlaceDouble_avx(const double* pLevel, double* pSrcDst, int iCount, int aboveFlag);

// Below: max(x, level); above: min(x, level), signed.
void clampBelowInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, std::int32_t level);
void clampBelowInPlaceInt32_avx(std::int32_t* pSrcDst, int iCount, std::int32_t level);
void clampAboveInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, std::int32_t level);
void clampAboveInPlaceInt32_avx(std::int32_t* pSrcDst, int iCount, std::int32_t level);

// Magnitudes raised to the level with the sign kept. Floating point: x's
// sign bit joined with (level < |x|) ? |x| : level, so +0 becomes +level,
// -0 -level, a NaN the level with the NaN's sign bit, and a level of +0
// leaves every other element as it is. Integers: x >= 0 becomes max(x,
// level), x < 0 min(x, 0 - level), so 0 becomes +level. For a level of at
// least 0; a negative one gives what these steps give.
void raiseMagnitudeFloat_avx(const float* pSrc, float* pDst, int iCount, const float* pLevel);
void raiseMagnitudeDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLevel);
void raiseMagnitudeInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level);
void raiseMagnitudeInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, std::int32_t level);

// Clamped to [0 - level, level], for a level of at least 0 (the negation
// wraps).
void limitMagnitudeInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level);
void limitMagnitudeInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, std::int32_t level);
