#pragma once

#include <cstdint>

// The radix complex FFT's passes after the first (ComplexFftRadix.h), for the
// set's other FFT kernels that start from their own first pass: on the
// 4-blocks of iNumComplex values (a power of two from 16 to 131072) left in
// pWork (16-byte aligned) by a first radix-4 pass, every later pass over the
// whole array with the radix twiddle table of iNumComplex points, the last
// leaving the transform in 4-blocks, natural order, at pDst (any alignment;
// pDst may be pWork). Internal to the set: no level reaches them.
void radixPassesForward_sse4(float* pWork, std::int64_t iNumComplex, const float* pTwiddles, float* pDst);
void radixPassesInverse_sse4(float* pWork, std::int64_t iNumComplex, const float* pTwiddles, float* pDst);
