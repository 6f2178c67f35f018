// Built with -msse3: the replacement above a level, the absolute value and
// their entry points, with the replacement below's entry point, from the
// shared source under the SSE3 set's names. Only functions of internal
// linkage besides the declared kernels, and no header that could bring an
// inline function (see kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/ElementwiseKernels.h"
#include "kernels/sse3/ThresholdKernels.h"
#include "kernels/sse3/Vec.h"

#include "kernels/common/ElementwiseKernels.inc"
