#pragma once

// The SSE3 set's mean, standard deviation and searches for the extremes:
// the routines both SSE sets share (kernels/declarations/Statistics.inc,
// kernels/declarations/Extremum.inc) with the _sse3 suffix and the
// set's kernel names (computeMeanKernel_sse3, computeStdDevKernel_sse3,
// blockMax_sse3, blockMin_sse3, findValueIndex_sse3).

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/Statistics.inc"
#include "kernels/declarations/DeclareForSet.inc"

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/Extremum.inc"
#include "kernels/declarations/DeclareForSet.inc"
