#pragma once

#include "kernels/common/KernelStatus.h"

// Division from the processor's reciprocal estimate with a second-order
// correction, and square roots from the reciprocal-square-root estimate with
// one Newton step where that is safe, exact elsewhere.

// pSrcDst[i] = pSrcDst[i] / pDivisor[i]. Either pointer null:
// kernelNullPointer; iLength <= 0: kernelBadLength; otherwise divideFloat_avx's
// result.
KernelStatus divide_avx(const float* pDivisor, float* pSrcDst, int iLength);

// pDst[i] = pDividend[i] / pDivisor[i]; pDst may be the dividend array. Any
// pointer null: kernelNullPointer (even with a bad count); iCount < 1:
// kernelBadLength; else kernelWarnDivideByZero when a divisor was +0.0 or
// -0.0 (every other quotient still written), else kernelOk.
KernelStatus divideFloat_avx(const float* pDivisor, const float* pDividend, float* pDst, int iCount);

// The division kernel. A zero divisor of either sign gives infinity with the
// dividend's sign, or the NaN 0x7FBFFFFF for a +-0 or NaN dividend, and makes
// the result non-zero; every other lane gets q0 + ((q0 * e) + q0) * e with
// r the estimate of 1 / d, e = 1 - d * r and q0 = r * x, except that a lane
// whose estimate is 0 or infinite, or whose q0 is not finite, takes the
// IEEE quotient. Tests nothing.
int divideKernel_avx(const float* pDivisor, const float* pDividend, float* pDst, int iLength);

// Square root in place. Null: kernelNullPointer; iLength <= 0:
// kernelBadLength; kernelWarnNegativeSqrt when an element was below zero
// (NaN written; -0.0 and NaN are not below zero), else kernelOk.
KernelStatus applySqrt_avx(float* pSrcDst, int iLength);

// sqrtKernel_avx with the array as source and destination; its result.
int sqrtInPlaceFloat_avx(float* pSrcDst, int iCount);

// pDst[i] = the square root of pSrc[i]; pDst may be pSrc. Non-zero when an
// element compared below zero. Runs with every floating-point exception
// masked and leaves the caller's control bits and invalid and
// divide-by-zero flags as they were. Tests nothing.
int sqrtKernel_avx(const float* pSrc, float* pDst, int iLength);
