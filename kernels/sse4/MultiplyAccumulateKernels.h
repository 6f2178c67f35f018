#pragma once

#include "kernels/common/KernelStatus.h"

// pSrcDst[i] = pSrc1[i] * pSrc2[i] + pSrcDst[i], the product rounded to
// float before the addition (no fused multiply-add), on every path: baseline
// code, as levels 3 and 4 run it too. Any pointer null: kernelNullPointer;
// iLength <= 0: kernelBadLength; nothing written before the checks pass.
// One element at a time up to the accumulator's 16-byte boundary, 8 per
// step, one at a time again; an accumulator off the 4-byte grid, or too
// short to reach a whole step, is done one element at a time.
KernelStatus multiplyAccumulate_sse4(const float* pSrc1, const float* pSrc2, float* pSrcDst, int iLength);
