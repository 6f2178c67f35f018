#pragma once

// The SSE3 set's standard deviations, value-only extremes and byte lookup
// for doubles, 16-bit integers and bytes, the body both SSE sets share
// (kernels/declarations/DoubleInt16Statistics.inc) with the _sse3
// suffix: computeStdDevDouble_sse3, findMaxValueInt16_sse3 ...

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/DoubleInt16Statistics.inc"
#include "kernels/declarations/DeclareForSet.inc"
