#pragma once

// The SSE4 set's mean, standard deviation and searches for the extremes:
// the routines both SSE sets share (kernels/declarations/Statistics.inc,
// kernels/declarations/Extremum.inc) with the _sse4 suffix.

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/Statistics.inc"
#include "kernels/declarations/DeclareForSet.inc"

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/Extremum.inc"
#include "kernels/declarations/DeclareForSet.inc"
