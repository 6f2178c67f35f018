// Baseline code (SSE2): the set's BASE_SOURCES (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/FloatDivisionKernels.h"

#include "kernels/common/SseFloatDivisions.inc"
