#pragma once

#include "kernels/common/KernelStatus.h"

// The SSE3 set's dot product (its own steps) and its packed-spectrum and
// complex products (the body both SSE sets share,
// kernels/lists/Product.inc), with the _sse3 suffix.
// Every product is rounded before it is added.

// *pResult = dotProductKernel_sse3 of the two arrays. Any pointer null:
// kernelNullPointer; iLength <= 0: kernelBadLength.
KernelStatus dotProduct_sse3(const float* pSrc1, const float* pSrc2, int iLength, float* pResult);

// The sum of pSrc1[i] * pSrc2[i] in float. Below 16 elements: the even
// positions' products in lane 0, the odd ones' in lane 1, a last odd
// product added to lane 1; lane 1 + lane 0. From 16: four accumulators of
// four lanes. Both arrays 16-byte aligned: 16 a step at once. Otherwise,
// with the first array the second when only the second is off the 4-byte
// grid, single products into lane 0 until the second array reaches its
// 16-byte boundary (a second array off the 4-byte grid never does: the
// whole sum goes one product at a time into lane 0), then 16 a step, the
// first array loaded aligned or by SSE3's unaligned load. The rest: pairs
// into lanes 0 and 1, a single into lane 0. The result is
// ((acc0 + acc1) + (acc2 + acc3)) folded as (lane 1 + lane 3) +
// (lane 0 + lane 2). No element is read outside either array. Tests
// nothing: iCount >= 1.
void dotProductKernel_sse3(const float* pSrc1, const float* pSrc2, int iCount, float* pResult);
