// Built for baseline x86-64 (levels 3 and 4 borrow these operations) over
// the SSE2 layer: the arithmetic kernels' shared source with the SSE4 set's
// names.

#include "kernels/sse4/KernelSet.h"

#include "kernels/common/VecBaseline.h"
#include "kernels/sse4/ArithmeticKernels.h"

#include "kernels/common/ArithmeticKernels.inc"
