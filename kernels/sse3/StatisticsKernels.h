#pragma once

// The SSE3 set's mean, standard deviation and searches for the extremes:
// the routines both SSE sets share (kernels/common/SseStatisticsDeclarations.inc,
// kernels/common/SseExtremumDeclarations.inc) with the _sse3 suffix and the
// set's kernel names (computeMeanKernel_sse3, computeStdDevKernel_sse3,
// blockMax_sse3, blockMin_sse3, findValueIndex_sse3).

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/common/SseStatisticsDeclarations.inc"
#include "kernels/common/DeclareForSet.inc"

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/common/SseExtremumDeclarations.inc"
#include "kernels/common/DeclareForSet.inc"
