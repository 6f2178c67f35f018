// Baseline code (SSE2): the set's BASE_SOURCES (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/FloatDivisionKernels.h"

#include "kernels/common/SseFloatDivisions.inc"
