#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/StreamingThreshold.h"

#include <cstdint>

// The SSE3 set's element-wise operations on one written array and their
// kernels. Each entry point checks its pointer (kernelNullPointer) and then
// its length (kernelBadLength) before touching anything, and returns
// kernelOk after the work. The set has no addition, subtraction or
// multiplication of arrays: the dispatch takes those from the SSE4 set.
// setZero_sse3, multiplyConstant_sse3 and their kernels are baseline code
// (this set's real FFT clears and scales with them on processors with SSE2
// only); the others need SSE3.

// iLength zeros (+0.0), through setZeroKernel_sse3.
KernelStatus setZero_sse3(float* pDst, int iLength);

// Every element that is not >= fLevel becomes fValue: NaN elements are
// replaced, and every element is for a NaN level.
KernelStatus replaceBelow_sse3(float* pSrcDst, int iLength, float fLevel, float fValue);

// Every element above fLevel (fLevel < x) becomes fValue; NaN elements and
// elements equal to the level stay.
KernelStatus replaceAbove_sse3(float* pSrcDst, int iLength, float fLevel, float fValue);

// x * fValue by scaleInPlaceKernel_sse3; a value of 1 leaves the array
// untouched, one of +0.0 or -0.0 writes +0.0 everywhere (as setZero_sse3),
// NaN and infinite elements too; a NaN value multiplies.
KernelStatus multiplyConstant_sse3(float fValue, float* pSrcDst, int iLength);

// Clears every element's sign bit, a NaN's included.
KernelStatus applyAbs_sse3(float* pSrcDst, int iLength);

// The kernels: no checks (iLength >= 1, valid pointers); pSrc may be pDst,
// no other overlap. Level and value are read before anything is written.
// pDst[i] = (*pLevel < pSrc[i]) ? *pValue : pSrc[i]
void replaceAboveKernel_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel, const float* pValue);

// pDst[i] = pSrc[i] with the sign bit cleared.
void applyAbsKernel_sse3(const float* pSrc, float* pDst, int iLength);

// x * fValue in place: the SSE4 set's scaling kernel (scaleInPlaceKernel_sse4)
// built under this set's name, so the same bits.
void scaleInPlaceKernel_sse3(float fValue, float* pSrcDst, int iLength);

// iBytes (at least 1) zero bytes from pDst, of any alignment, with 16-byte
// stores; tests nothing. Above 512 KiB after the alignment head, a range of
// at least the streaming threshold (kernels/common/StreamingThreshold.h) is
// written with stores that bypass the caches, closed by a store fence.
void setZeroKernel_sse3(void* pDst, std::int64_t iBytes);

// The same with the threshold from threshold(), asked only for a range
// above 512 KiB.
void setZeroKernel_sse3(void* pDst, std::int64_t iBytes, StreamingThresholdSource threshold);
