#pragma once

// The SSE3 set's threshold kernel, from the body every set shares
// (kernels/shared/ThresholdKernels.inc): it tests no argument (the count is
// at least 1 and the pointers valid) and reports nothing. Level and
// replacement value are read once, before anything is written.

// pDst[i] = pSrc[i] where *pLevel <= pSrc[i] (an ordered comparison), else
// *pValue: a NaN element, and every element for a NaN level, is replaced.
// pSrc and pDst may be the same array but must not overlap otherwise.
void replaceBelowKernel_sse3(const float* pSrc, float* pDst, int iCount, const float* pLevel, const float* pValue);
