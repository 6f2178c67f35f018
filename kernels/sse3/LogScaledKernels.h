#pragma once

// The SSE3 set's scaled logarithms of 32- and 16-bit integers and the
// multiplier of a scale factor, baseline code. Nothing in the system calls
// them.
//
// Each computes round(c ln x) by the single-precision method as P(z) (s c)
// + e (c ln 2): clamped to +-2147483520, converted in MXCSR's rounding mode
// (to nearest even unless the caller set another; the kernels leave MXCSR
// alone) and, for a 16-bit destination, saturated to 16 bits. Inputs beyond
// 2^24 in magnitude are rounded to float first. A zero input gives
// 0x80000000 (0x8000 in 16 bits) and code 2, a negative one the same with
// code 4, when it is the first bad element; every element is computed and
// the code is 0, 2 or 4. iLength >= 1.
//
// The two-pass path serves from 32 elements a source on its elements'
// grid, for the out-of-place members with the destination on its grid at
// the source's offset within 16 bytes (computeLogInt32ToInt16Scaled_sse3
// tests the source alone); other calls, the head that brings the source to
// 16 bytes and the last 1 to 7 elements run four at a time, and the two
// paths may round a result apart. pWork: 16-byte aligned; its first 32
// bytes take c and c ln 2 four times each; after them the path keeps its
// blocks of 8 as each member says. B below is the number of elements of
// the two-pass path, at most iLength; 32 + 8 * iLength bytes always do.

#include <cstdint>

// c = *pScale. The blocks' exponents in pWork, 32 + 4 * B bytes, their
// reduced values in pDst.
int computeLogInt32Scaled_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, const float* pScale,
                               void* pWork);
// c = *pScale. Per block in pWork its eight exponents then its eight
// reduced values, 32 + 8 * B bytes.
int computeLogInPlaceInt32Scaled_sse3(std::int32_t* pSrcDst, int iLength, const float* pScale, void* pWork);

// c = 2^-iScaleFactor (as scaleFactorToFloat_sse3 gives it). The blocks'
// exponents in pDst as 16-bit values, their reduced values in pWork,
// 32 + 4 * B bytes.
int computeLogInt32ToInt16Scaled_sse3(const std::int32_t* pSrc, std::int16_t* pDst, int iLength, int iScaleFactor,
                                      void* pWork);
int computeLogInt16Scaled_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, int iScaleFactor,
                               void* pWork);
// Per block in pWork its eight reduced values then its eight exponents,
// 32 + 8 * B bytes.
int computeLogInPlaceInt16Scaled_sse3(std::int16_t* pSrcDst, int iLength, int iScaleFactor, void* pWork);

// *pOut = 2^-iScaleFactor as the bit pattern 0x3F800000 - iScaleFactor *
// 2^23 in wrapping 32-bit arithmetic: exact from -127 to 126, beyond that
// what the wrapping gives.
void scaleFactorToFloat_sse3(int iScaleFactor, float* pOut);
