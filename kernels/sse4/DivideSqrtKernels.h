#pragma once

// The SSE4 set's division and square root: the loops both SSE sets share
// (kernels/lists/SseShared.inc: divideLoop_sse4,
// applySqrtLoop_sse4), the two routing functions and the two entry points
// the dispatch installs at level 5.

#include "kernels/common/KernelStatus.h"

// pSrcDst[i] = pSrcDst[i] / pDivisor[i]. Either pointer null:
// kernelNullPointer; iLength <= 0: kernelBadLength; else divideChecked_sse4's
// result.
KernelStatus divide_sse4(const float* pDivisor, float* pSrcDst, int iLength);

// pDst[i] = pSrc[i] / pDivisor[i] by divideLoop_sse4. Any of the three
// pointers null: kernelNullPointer, even with a bad length; iLength <= 0:
// kernelBadLength; else kernelWarnDivideByZero when a divisor equalled zero
// (every element still written), else kernelOk.
KernelStatus divideChecked_sse4(const float* pDivisor, const float* pSrc, float* pDst, int iLength);

// Square root in place. Null: kernelNullPointer; iLength <= 0:
// kernelBadLength; kernelWarnNegativeSqrt when an element was below zero
// (every element still written), else kernelOk.
KernelStatus applySqrt_sse4(float* pSrcDst, int iLength);

// applySqrtLoop_sse4 with the array as source and destination; its result.
int sqrtInPlaceKernel_sse4(float* pSrcDst, int iLength);
