#pragma once

// The SSE3 set's complex magnitudes and phases: the routines both SSE sets
// share (kernels/declarations/Complex.inc) with the _sse3 suffix.

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/Complex.inc"
#include "kernels/declarations/DeclareForSet.inc"
