// Built with -msse3: the element-wise maximum and minimum's shared source
// with the SSE3 set's names. Only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/TakeMaxMinKernels.h"
#include "kernels/sse3/Vec.h"

#include "kernels/common/TakeMaxMinKernels.inc"
