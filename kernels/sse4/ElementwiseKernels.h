#pragma once

#include "kernels/common/KernelStatus.h"

// The SSE4 set's other element-wise operations on one written array. Each
// checks its pointer (kernelNullPointer) and then its length
// (kernelBadLength) before touching anything, and returns kernelOk after
// the work. The loops are those of kernels/sse4/ArithmeticKernels.h, without
// prefetching; every path computes the same expression.

// iLength zeros (+0.0), through zeroFillKernel_sse4.
KernelStatus setZero_sse4(float* pDst, int iLength);

// Every element that is not >= fLevel becomes fValue: NaN elements are
// replaced, and every element is for a NaN level.
KernelStatus replaceBelow_sse4(float* pSrcDst, int iLength, float fLevel, float fValue);

// Every element above fLevel (fLevel < x) becomes fValue; NaN elements and
// elements equal to the level stay.
KernelStatus replaceAbove_sse4(float* pSrcDst, int iLength, float fLevel, float fValue);

// x * fValue; a value of 1 leaves the array untouched, one of +0.0 or -0.0
// writes +0.0 everywhere (as setZero_sse4), NaN and infinite elements too.
KernelStatus multiplyConstant_sse4(float fValue, float* pSrcDst, int iLength);

// Clears every element's sign bit, a NaN's included.
KernelStatus applyAbs_sse4(float* pSrcDst, int iLength);

// The kernels: no checks (iLength >= 1, valid pointers); pSrc may be pDst,
// no other overlap. Level and value are read before anything is written.
// pDst[i] = (*pLevel < pSrc[i]) ? *pValue : pSrc[i]
void replaceAboveKernel_sse4(const float* pSrc, float* pDst, int iLength, const float* pLevel, const float* pValue);

// pDst[i] = pSrc[i] with the sign bit cleared.
void absKernel_sse4(const float* pSrc, float* pDst, int iLength);
