#pragma once

// The SSE4 set's divisions of a constant by floats, of complex floats,
// doubles and complex doubles (kernels/declarations/FloatDivision.inc:
// divideConstantBy_sse4, divideComplexFloat_sse4, divideDouble_sse4,
// divideComplexDouble_sse4).

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/FloatDivision.inc"
#include "kernels/declarations/DeclareForSet.inc"
