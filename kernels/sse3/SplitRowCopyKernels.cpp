// Baseline code (SSE2): the copies need nothing above it.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/SplitRowCopyKernels.h"

#include "kernels/common/SplitRowCopies.inc"
