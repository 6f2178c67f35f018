#pragma once

#include "kernels/common/KernelStatus.h"

// The SSE3 set's element-wise merges of one array into another, from the
// body every set shares (kernels/shared/TakeMaxMinKernels.inc). The source
// value is taken only on a strict comparison, so equal values, +0.0
// against -0.0, and a NaN in either array keep the destination's value. The
// arrays may be the same array but must not overlap otherwise.

// pSrcDst[i] = pSrc[i] where pSrc[i] > pSrcDst[i]. Either pointer null:
// kernelNullPointer; iLength <= 0: kernelBadLength.
KernelStatus takeMax_sse3(const float* pSrc, float* pSrcDst, int iLength);

// The kernels: a destination off the 4-byte grid, or too short to reach its
// 16-byte boundary, element by element; otherwise the elements up to that
// boundary, blocks of 16, then 8 and 4, and the rest one by one. Test
// nothing.
void takeMaxKernel_sse3(const float* pSrc, float* pSrcDst, unsigned iCount);

// pSrcDst[i] = pSrc[i] where pSrc[i] < pSrcDst[i]: the shared body's mirror.
void takeMin_sse3(const float* pSrc, float* pSrcDst, unsigned iCount);
