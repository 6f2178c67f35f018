#pragma once

// The SSE4 set's scaled integer divisions
// (kernels/declarations/ScaledDivision.inc: divideInt32Scaled_sse4,
// divideInt16Scaled_sse4, divideComplexInt16Scaled_sse4 ...).

#include <cstdint>

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/ScaledDivision.inc"
#include "kernels/declarations/DeclareForSet.inc"
