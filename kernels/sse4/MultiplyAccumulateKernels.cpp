// Built for baseline x86-64 (levels 3 and 4 borrow this operation) over the
// SSE2 layer: the SSE sets' multiply-accumulate with the SSE4 set's names.

#include "kernels/sse4/KernelSet.h"

#include "kernels/common/VecBaseline.h"
#include "kernels/sse4/MultiplyAccumulateKernels.h"

#include "kernels/common/MultiplyAccumulateKernels.inc"
