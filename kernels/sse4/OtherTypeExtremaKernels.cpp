// Built with -msse4.2: the extremes of int16 blocks and double arrays from
// their shared source, with the SSE4 set's names. Only functions of internal
// linkage besides the declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/OtherTypeExtremaKernels.h"

#include "kernels/common/OtherTypeExtrema.inc"
