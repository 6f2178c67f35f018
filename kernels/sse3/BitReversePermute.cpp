// Baseline code (SSE2): level 3 runs it.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/BitReversePermute.h"

#include "kernels/common/BitReversePermute.inc"
