#pragma once

// The SSE3 set's sums, standard deviations and value-only extremes: the routines both SSE sets
// share (kernels/declarations/Reduction.inc) with the _sse3 suffix.

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/Reduction.inc"
#include "kernels/declarations/DeclareForSet.inc"
