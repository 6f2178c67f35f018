#pragma once

// The SSE4 set's sums, standard deviations and value-only extremes: the
// routines both SSE sets share (kernels/declarations/Reduction.inc)
// with the _sse4 suffix, behind the set's mean, standard deviation and
// value-only maximum and minimum.

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/Reduction.inc"
#include "kernels/declarations/DeclareForSet.inc"
