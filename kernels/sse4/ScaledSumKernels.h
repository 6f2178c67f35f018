#pragma once

// The SSE4 set's sums of doubles and 16-bit integers and its scaled
// conversions of doubles to int32 (kernels/declarations/ScaledSum.inc:
// sumDouble_sse4, sumInt16_sse4, sumComplexInt16_sse4,
// roundToInt32Scaled_sse4, roundPairToInt32Scaled_sse4).

#include <cstdint>

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/ScaledSum.inc"
#include "kernels/declarations/DeclareForSet.inc"
