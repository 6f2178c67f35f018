#pragma once

#include "kernels/common/KernelStatus.h"

// The SSE4 set's dot product (the AVX set's body, kernels/shared/DotProduct.inc)
// and its packed-spectrum and complex products (the body both SSE sets
// share, kernels/lists/Product.inc), with the _sse4
// suffix. Every product is rounded before it is added.

// *pResult = dotProductKernel_sse4 of the two arrays. Any pointer null:
// kernelNullPointer; iLength <= 0: kernelBadLength.
KernelStatus dotProduct_sse4(const float* pSrc1, const float* pSrc2, int iLength, float* pResult);

// The sum of pSrc1[i] * pSrc2[i] in float, grouped as dotProductFloat_avx
// groups it (kernels/avx/ProductKernels.h): partials by alignment, the
// misaligned operand of two on different offsets realigned by SSSE3's
// byte alignment, no element read outside either array. Tests nothing:
// iCount >= 1.
void dotProductKernel_sse4(const float* pSrc1, const float* pSrc2, int iCount, float* pResult);
