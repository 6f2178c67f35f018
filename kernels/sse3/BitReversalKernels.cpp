// Baseline code (SSE2): the moves need nothing above it.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/BitReversalKernels.h"

#include "kernels/common/BitReversalKernels.inc"
