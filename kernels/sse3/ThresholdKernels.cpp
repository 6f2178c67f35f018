// Built with -msse3: the threshold kernel's shared source with the SSE3
// set's names. Only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/ThresholdKernels.h"
#include "kernels/sse3/Vec.h"

#include "kernels/common/ThresholdKernels.inc"
