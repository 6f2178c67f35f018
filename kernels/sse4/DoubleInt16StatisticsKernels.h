#pragma once

// The SSE4 set's standard deviations, value-only extremes and byte lookup
// for doubles, 16-bit integers and bytes, the body both SSE sets share
// (kernels/declarations/DoubleInt16Statistics.inc) with the _sse4
// suffix: computeStdDevDouble_sse4, findMaxValueInt16_sse4 ...

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/DoubleInt16Statistics.inc"
#include "kernels/declarations/DeclareForSet.inc"
