#pragma once

// The SSE3 set's norms of int16, float and double arrays and of their
// differences: the body the sets share (kernels/shared/VectorNorms.inc,
// declared in kernels/declarations/VectorNorm.inc) with the _sse3
// suffix; the float ones are maxAbs_sse3, sumAbs_sse3, maxAbsDiff_sse3,
// sumAbsDiff_sse3 and sumSquaredDiff_sse3 (the float sum of squares is
// computeNormKernel_sse3).

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/VectorNorm.inc"
#include "kernels/declarations/DeclareForSet.inc"
