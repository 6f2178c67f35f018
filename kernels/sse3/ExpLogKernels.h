#pragma once

// The SSE3 set's exponential and logarithm: the single-precision kernels and
// entry points every set builds from one body (kernels/shared/ExpLogFloat.inc).

#include "kernels/common/KernelStatus.h"

// pDst[i] = e^pSrc[i] as applyExp_sse3 describes; pDst may be pSrc; a count
// of 0 or less does nothing.
void applyExpKernel_sse3(const float* pSrc, float* pDst, int iLength);

// pSrcDst[i] = ln pSrcDst[i] for 1 to 256 elements as applyLog_sse3
// describes; 0, 2 (the first bad element was +0.0) or 4 (it had its sign bit
// set). pScratch: 2048 bytes, 16-byte aligned.
int applyLogKernel_sse3(float* pSrcDst, int iLength, void* pScratch);
