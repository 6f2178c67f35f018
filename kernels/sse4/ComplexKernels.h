#pragma once

// The SSE4 set's complex magnitudes and phases: the routines both SSE sets
// share (kernels/declarations/Complex.inc) with the _sse4 suffix.

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/Complex.inc"
#include "kernels/declarations/DeclareForSet.inc"
