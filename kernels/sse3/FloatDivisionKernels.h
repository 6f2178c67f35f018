#pragma once

// The SSE3 set's divisions of a constant by floats, of complex floats,
// doubles and complex doubles (kernels/declarations/FloatDivision.inc:
// divideConstantBy_sse3, divideComplexFloat_sse3, divideDouble_sse3,
// divideComplexDouble_sse3).

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/FloatDivision.inc"
#include "kernels/declarations/DeclareForSet.inc"
