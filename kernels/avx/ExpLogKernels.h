#pragma once

// The AVX set's exponential and logarithm: the single-precision kernels and
// entry points every set builds from one body (kernels/shared/ExpLogFloat.inc).

#include "kernels/common/KernelStatus.h"

#include <cstdint>

// pDst[i] = e^pSrc[i] as applyExp_avx describes; pDst may be pSrc; a count
// of 0 or less does nothing.
void expFloat_avx(const float* pSrc, float* pDst, int iCount);

// pSrcDst[i] = ln pSrcDst[i] as applyLog_avx describes; 0, 2 (the first bad
// element was +0.0) or 4 (it had its sign bit set). pScratch: 16-byte
// aligned, 64 bytes per 8 elements (2048 bytes serve 256 elements).
int logInPlaceFloat_avx(float* pSrcDst, std::int64_t iCount, void* pScratch);
