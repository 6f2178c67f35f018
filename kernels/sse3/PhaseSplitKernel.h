#pragma once

// The SSE3 set's phase of split complex arrays in baseline code: what a
// processor with SSE2 only runs. Nothing in the system calls it.

// pDst[k] = atan2(pIm[k], pRe[k]) for iLength >= 1 values, bit for bit as
// computePhaseSplitKernel_sse3 (kernels/lists/Complex.inc
// gives the steps and the fixed values of the special cases): groups of
// four at any alignment, the last 1 to 3 padded, only iLength results
// written; the invalid and underflow flags of MXCSR are clear on return.
// pDst overlaps neither source. Tests nothing.
void computePhaseSplit_sse3(const float* pRe, const float* pIm, float* pDst, int iLength);
