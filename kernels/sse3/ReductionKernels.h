#pragma once

// The SSE3 set's sums, standard deviations and value-only extremes: the routines both SSE sets
// share (kernels/common/SseReductionDeclarations.inc) with the _sse3 suffix.

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/common/SseReductionDeclarations.inc"
#include "kernels/common/DeclareForSet.inc"
