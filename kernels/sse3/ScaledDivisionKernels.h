#pragma once

// The SSE3 set's scaled integer divisions
// (kernels/declarations/ScaledDivision.inc: divideInt32Scaled_sse3,
// divideInt16Scaled_sse3, divideComplexInt16Scaled_sse3 ...).

#include <cstdint>

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/ScaledDivision.inc"
#include "kernels/declarations/DeclareForSet.inc"
