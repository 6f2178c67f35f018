// Baseline code (SSE2): level 3 runs it.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/LargeFftKernels.h"

#include "kernels/common/VecBaseline.h"

#include "kernels/common/LargeFftKernels.inc"
