// Baseline code (SSE2): the moves need nothing above it.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/BitReversalKernels.h"

#include "kernels/common/BitReversalKernels.inc"
