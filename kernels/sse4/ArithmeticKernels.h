#pragma once

#include "kernels/common/KernelStatus.h"

// The SSE4 set's arithmetic on two arrays and with a constant: baseline
// code, as levels 3 and 4 run it too. The entry points check their pointers
// (kernelNullPointer), then the length (kernelBadLength), before touching
// anything, and return kernelOk after the work; the kernels check nothing
// (iLength >= 1, valid pointers).
//
// Each element is one IEEE single-precision operation, so neither alignment
// nor loop shape changes a result: one element at a time up to the written
// array's 16-byte boundary, 8 per step, one at a time again; a written array
// off the 4-byte grid, or too short to reach a whole step, is done one
// element at a time. The two-array kernels prefetch the source 64 bytes
// ahead of every step; the constant kernels prefetch their array, past the
// caches, when it holds more than 262144 elements.

// pSrcDst[i] = pSrc[i] + pSrcDst[i]
KernelStatus add_sse4(const float* pSrc, float* pSrcDst, int iLength);

// pSrcDst[i] = pSrcDst[i] - pSrc[i]
KernelStatus subtract_sse4(const float* pSrc, float* pSrcDst, int iLength);

// pSrcDst[i] = pSrc[i] * pSrcDst[i]
KernelStatus multiply_sse4(const float* pSrc, float* pSrcDst, int iLength);

// x + fValue; a value of +0.0 or -0.0 leaves the array untouched.
KernelStatus addConstant_sse4(float fValue, float* pSrcDst, int iLength);

void addKernel_sse4(const float* pSrc, float* pSrcDst, int iLength);
void subtractKernel_sse4(const float* pSrc, float* pSrcDst, int iLength);
void multiplyKernel_sse4(const float* pSrc, float* pSrcDst, int iLength);
void addConstantKernel_sse4(float fValue, float* pSrcDst, int iLength);

// x * fValue: multiplyConstant_sse4's kernel, and the SSE3 set's.
void scaleInPlaceKernel_sse4(float fValue, float* pSrcDst, int iLength);
