// Baseline code (SSE2): the copies need nothing above it.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/SplitRowCopyKernels.h"

#include "kernels/common/SplitRowCopies.inc"
