#pragma once

#include "kernels/common/KernelStatus.h"

// The AVX set's element-wise operations on one written array. Each checks
// its pointers (kernelNullPointer) and then its length (kernelBadLength)
// before touching anything, and returns kernelOk after the work.
//
// The loops run one element at a time up to the written array's 32-byte
// boundary, then 16 elements per step as two aligned 8-float vectors, then
// one at a time again; a written array off the 4-byte grid, or too short to
// reach a whole block, is done one element at a time. Every path computes
// the same expression, so the results do not depend on alignment.

// iLength zeros (+0.0), through zeroFillKernel_avx.
KernelStatus setZero_avx(float* pDst, int iLength);

// Every element that is not >= fLevel becomes fValue: NaN elements are
// replaced, and every element is for a NaN level.
KernelStatus replaceBelow_avx(float* pSrcDst, int iLength, float fLevel, float fValue);

// Every element above fLevel (fLevel < x) becomes fValue; NaN elements and
// elements equal to the level stay.
KernelStatus replaceAbove_avx(float* pSrcDst, int iLength, float fLevel, float fValue);

// x + fValue; a value of +0.0 or -0.0 leaves the array untouched.
KernelStatus addConstant_avx(float fValue, float* pSrcDst, int iLength);

// x * fValue; a value of 1 leaves the array untouched, one of +0.0 or -0.0
// writes +0.0 everywhere (as setZero_avx), NaN and infinite elements too.
KernelStatus multiplyConstant_avx(float fValue, float* pSrcDst, int iLength);

// pSrcDst[i] = pSrc[i] + pSrcDst[i]
KernelStatus add_avx(const float* pSrc, float* pSrcDst, int iLength);

// pSrcDst[i] = pSrcDst[i] - pSrc[i]
KernelStatus subtract_avx(const float* pSrc, float* pSrcDst, int iLength);

// pSrcDst[i] = pSrc[i] * pSrcDst[i]
KernelStatus multiply_avx(const float* pSrc, float* pSrcDst, int iLength);

// Clears every element's sign bit, a NaN's included.
KernelStatus applyAbs_avx(float* pSrcDst, int iLength);

// The kernels behind them: no checks (iLength >= 1, valid pointers); a
// source may be the written array, no other overlap. Level and value are
// read before anything is written.
void addKernel_avx(const float* pSrc, float* pSrcDst, int iLength);
void subtractKernel_avx(const float* pSrc, float* pSrcDst, int iLength);
void multiplyKernel_avx(const float* pSrc, float* pSrcDst, int iLength);
void addConstantKernel_avx(float fValue, float* pSrcDst, int iLength);
void scaleInPlaceKernel_avx(float fValue, float* pSrcDst, int iLength);
void replaceAboveKernel_avx(const float* pSrc, float* pDst, int iLength, const float* pLevel, const float* pValue);
void absKernel_avx(const float* pSrc, float* pDst, int iLength);
