#pragma once

// The SSE4 set's mean, standard deviation and searches for the extremes:
// the routines both SSE sets share (kernels/common/SseStatisticsDeclarations.inc,
// kernels/common/SseExtremumDeclarations.inc) with the _sse4 suffix.

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/common/SseStatisticsDeclarations.inc"
#include "kernels/common/DeclareForSet.inc"

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/common/SseExtremumDeclarations.inc"
#include "kernels/common/DeclareForSet.inc"
