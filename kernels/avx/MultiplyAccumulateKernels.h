#pragma once

#include "kernels/common/KernelStatus.h"

// pSrcDst[i] = pSrc1[i] * pSrc2[i] + pSrcDst[i], the product rounded to
// float before the addition (no fused multiply-add), on every path.

// Any pointer null: kernelNullPointer; iLength <= 0: kernelBadLength;
// otherwise kernelOk after multiplyAccumulateFloat_avx.
KernelStatus multiplyAccumulate_avx(const float* pSrc1, const float* pSrc2, float* pSrcDst, int iLength);

// The kernel with its prefetch distance chosen: 256 bytes ahead in all three
// arrays when together they exceed 32 KB (12 bytes per element), else none.
// Tests nothing: iCount >= 1, valid pointers.
void multiplyAccumulateFloat_avx(const float* pSrc1, const float* pSrc2, float* pSrcDst, int iCount);

// The kernel: a head up to pSrcDst's 64-byte boundary, the main loop by the
// sources' alignment, prefetching each array its distance in bytes ahead
// when prefetch1 or prefetch3 is not 0, and a tail; the partial groups are
// single masked operations that touch only the wanted elements. The
// distances change the speed, never the results. Tests nothing.
void multiplyAccumulateKernel_avx(const float* pSrc1, const float* pSrc2, float* pSrcDst, int iLength, int prefetch1,
                                  int prefetch2, int prefetch3);
