#pragma once

// The SSE4 set's scaled logarithms of 32- and 16-bit integers and the
// multiplier of a scale factor, from the body the SSE sets share
// (kernels/shared/LogScaledInt.inc). Nothing in the system calls them.
//
// Each computes round(c ln x) by the single-precision method as
// (s c) P(z) + e (c ln 2): clamped to +-2147483520, converted in MXCSR's
// rounding mode (to nearest even unless the caller set another; the kernels
// leave MXCSR alone) and, for a 16-bit destination, saturated to 16 bits.
// Inputs beyond 2^24 in magnitude are rounded to float first. A zero input
// gives 0x80000000 (0x8000 in 16 bits) and code 2, a negative one the same
// with code 4, when it is the first bad element; every element is computed
// and the code is 0, 2 or 4. iCount >= 1.
//
// The two-pass path serves from 32 elements a source on its elements'
// grid, for the out-of-place members with the destination on its grid at
// the source's offset within 16 bytes (applyLogI32ToI16ScaledKernel_sse4
// tests the source alone); other calls, the head that brings the source to
// 16 bytes and the last 1 to 7 elements run four at a time, and the two
// paths may round a result apart. pScratch: 16-byte aligned; its first 32
// bytes take c and c ln 2 four times each; after them the path keeps its
// blocks of 8 as each member says. B below is the number of elements of
// the two-pass path, at most iCount; 32 + 8 * iCount bytes always do.

#include <cstdint>

// c = *pFactor. The blocks' exponents in pScratch, 32 + 4 * B bytes, their
// reduced values in pDst.
int applyLogI32ScaledKernel_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, const float* pFactor,
                                 void* pScratch);
// c = *pFactor. Per block in pScratch its eight exponents then its eight
// reduced values, 32 + 8 * B bytes.
int applyLogI32ScaledInPlaceKernel_sse4(std::int32_t* pSrcDst, int iCount, const float* pFactor, void* pScratch);

// c = 2^-iScaleFactor (as makeScaleFactor_sse4 gives it). The blocks'
// exponents in pDst as 16-bit values, their reduced values in pScratch,
// 32 + 4 * B bytes.
int applyLogI32ToI16ScaledKernel_sse4(const std::int32_t* pSrc, std::int16_t* pDst, int iCount, int iScaleFactor,
                                      void* pScratch);
int applyLogI16ScaledKernel_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int iScaleFactor,
                                 void* pScratch);
// Per block in pScratch its eight exponents then its eight reduced values,
// 32 + 8 * B bytes.
int applyLogI16ScaledInPlaceKernel_sse4(std::int16_t* pSrcDst, int iCount, int iScaleFactor, void* pScratch);

// *pOut = 2^-n as the bit pattern 0x3F800000 - n * 2^23 in wrapping 32-bit
// arithmetic: exact from -127 to 126, beyond that what the wrapping gives.
void makeScaleFactor_sse4(int n, float* pOut);
