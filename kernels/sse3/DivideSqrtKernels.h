#pragma once

// The SSE3 set's division and square root: the loops both SSE sets share
// (kernels/lists/SseShared.inc: divideLoop_sse3,
// applySqrtLoop_sse3), their two kernels and the two entry points.

#include "kernels/common/KernelStatus.h"

// pSrcDst[i] = pSrcDst[i] / pDivisor[i]. Either pointer null:
// kernelNullPointer; iLength <= 0: kernelBadLength; else divideKernel_sse3's
// result.
KernelStatus divide_sse3(const float* pDivisor, float* pSrcDst, int iLength);

// pDst[i] = pDividend[i] / pDivisor[i] by divideLoop_sse3. Any of the three
// pointers null: kernelNullPointer, even with a bad length; iLength <= 0:
// kernelBadLength; else kernelWarnDivideByZero when a divisor equalled zero
// (every element still written), else kernelOk.
KernelStatus divideKernel_sse3(const float* pDivisor, const float* pDividend, float* pDst, int iLength);

// Square root in place. Null: kernelNullPointer; iLength <= 0:
// kernelBadLength; kernelWarnNegativeSqrt when an element was below zero
// (every element still written), else kernelOk.
KernelStatus applySqrt_sse3(float* pSrcDst, int iLength);

// applySqrtLoop_sse3 with the array as source and destination; its result.
int applySqrtKernel_sse3(float* pSrcDst, int iLength);
