#pragma once

// The SSE4 set's extremes of int16 blocks and double arrays:
// minInt16Block_sse4, maxInt16Block_sse4, findFirstInt16_sse4,
// findMinIndexDouble_sse4 and findMaxIndexDouble_sse4, from the body the
// sets share (kernels/shared/Int16DoubleExtrema.inc, declared in
// kernels/declarations/Int16DoubleExtrema.inc): every step picks one of
// its operands, so the SSE3 set's steps give these results.

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/Int16DoubleExtrema.inc"
#include "kernels/declarations/DeclareForSet.inc"
