#pragma once

// The AVX set's norms of int16, float and double arrays and of their
// differences: the body the sets share (kernels/shared/VectorNorms.inc,
// declared in kernels/declarations/VectorNorm.inc) with the _avx
// suffix; the float ones are maxAbsFloat_avx, sumAbsFloat_avx,
// maxAbsDiffFloat_avx, sumAbsDiffFloat_avx and sumSquaredDiffFloat_avx (the
// float sum of squares is sumSquaresFloat_avx). The set's steps are the
// 16-byte ones of the SSE sets; its maxima skip NaN elements.

#define KERNEL_SET_HEADER "kernels/avx/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/VectorNorm.inc"
#include "kernels/declarations/DeclareForSet.inc"
