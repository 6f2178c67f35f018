// Built with -msse3: the extremes of int16 blocks and double arrays from
// their shared source, with the SSE3 set's names. Only functions of internal
// linkage besides the declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/OtherTypeExtremaKernels.h"

#include "kernels/common/OtherTypeExtrema.inc"
