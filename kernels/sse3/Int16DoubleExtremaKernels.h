#pragma once

// The SSE3 set's extremes of int16 blocks and double arrays:
// blockMinInt16_sse3, blockMaxInt16_sse3, findValueIndexInt16_sse3,
// findMinDouble_sse3 and findMaxDouble_sse3, from the body the sets share
// (kernels/shared/Int16DoubleExtrema.inc, declared in
// kernels/declarations/Int16DoubleExtrema.inc).

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/Int16DoubleExtrema.inc"
#include "kernels/declarations/DeclareForSet.inc"
