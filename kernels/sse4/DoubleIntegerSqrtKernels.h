#pragma once

// The SSE4 set's square roots of doubles, complex values and scaled
// integers (kernels/declarations/DoubleIntegerSqrt.inc) with the _sse4
// suffix: applySqrtDouble_sse4, applySqrtInt16Scaled_sse4 ... The complex
// float root is the set's own code (SqrtComplexFloatKernel.cpp), the others
// the body both SSE sets share.

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/DoubleIntegerSqrt.inc"
#include "kernels/declarations/DeclareForSet.inc"
