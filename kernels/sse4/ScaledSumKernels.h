#pragma once

// The SSE4 set's sums of doubles and 16-bit integers and its scaled
// conversions of doubles to int32 (kernels/common/SseScaledSumDeclarations.inc:
// sumDouble_sse4, sumInt16_sse4, sumComplexInt16_sse4,
// roundToInt32Scaled_sse4, roundPairToInt32Scaled_sse4).

#include <cstdint>

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/common/SseScaledSumDeclarations.inc"
#include "kernels/common/DeclareForSet.inc"
