#pragma once

#include "kernels/common/KernelStatus.h"

// The SSE3 set's norm, from the body every set shares
// (kernels/shared/NormKernels.inc), so the other sets' bits.

// *pNorm = the correctly rounded float square root of computeNormKernel_sse3.
// Either pointer null: kernelNullPointer; iLength <= 0: kernelBadLength.
KernelStatus computeNorm_sse3(const float* pSrc, int iLength, float* pNorm);

// The sum of squares in float by two accumulators of four lanes: on the
// 4-byte grid, when the source is off its 16-byte boundary and the count
// exceeds the h elements (1 to 3) up to it, those go first into the first
// accumulator (a pair into lanes 0-1, then one into lane 0); then blocks of
// 8, elements 0-3 into the first accumulator and 4-7 into the second; then
// 4, a pair and one, all into the first. The two add lane by lane and the
// result is (lane 1 + lane 3) + (lane 0 + lane 2). Tests nothing.
void computeNormKernel_sse3(const float* pSrc, unsigned iCount, float* pResult);
