#pragma once

// The AVX set's scaled logarithms of 32- and 16-bit integers and the
// multiplier of a scale factor. Nothing in the system calls them.
//
// Each computes round(v ln x): the single-precision logarithm with v folded
// in, clamped to +-2147483520, converted in MXCSR's rounding mode (to
// nearest even unless the caller set another) and, for a 16-bit
// destination, saturated to 16 bits. Inputs beyond 2^24 in magnitude are
// rounded to float first. A zero input gives 0x80000000 (0x8000 in 16 bits)
// and code 2, a negative one the same with code 4, when it is the first bad
// element; every element is computed and the code is 0, 2 or 4.
//
// pScratch: 16-byte aligned, 32 + 8 * iCount bytes (v and v ln 2, then 64
// bytes per 8 elements of the two-pass path). That path serves from 32
// elements a source on its elements' grid, for the out-of-place members
// with a destination on its grid at the source's offset within 16 bytes
// (logScaledInt32ToInt16_avx tests the source alone); other calls run
// four elements at a time throughout, and the two paths may round a result
// apart.

#include <cstdint>

// v = *pMultiplier.
int logScaledInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, const float* pMultiplier,
                       void* pScratch);
int logScaledInPlaceInt32_avx(std::int32_t* pSrcDst, int iCount, const float* pMultiplier, void* pScratch);

// v = 2^-scaleFactor (as scaleFactorMultiplier_avx gives it).
int logScaledInt32ToInt16_avx(const std::int32_t* pSrc, std::int16_t* pDst, int iCount, int scaleFactor,
                              void* pScratch);
int logScaledInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int scaleFactor, void* pScratch);
int logScaledInPlaceInt16_avx(std::int16_t* pSrcDst, int iCount, int scaleFactor, void* pScratch);

// *pDst = 2^-scaleFactor as the bit pattern 0x3F800000 - scaleFactor * 2^23
// in wrapping 32-bit arithmetic: exact from -127 to 126, beyond that what
// the wrapping gives.
void scaleFactorMultiplier_avx(int scaleFactor, float* pDst);
