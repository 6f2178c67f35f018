#pragma once

// The SSE3 set's sums of doubles and 16-bit integers and its scaled
// conversions of doubles to int32 (kernels/declarations/ScaledSum.inc:
// sumDouble_sse3, sumInt16_sse3, sumComplexInt16_sse3,
// roundToInt32Scaled_sse3, roundPairToInt32Scaled_sse3).

#include <cstdint>

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/ScaledSum.inc"
#include "kernels/declarations/DeclareForSet.inc"
