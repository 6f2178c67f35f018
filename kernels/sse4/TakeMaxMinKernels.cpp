// Built with -msse4.2: the element-wise maximum and minimum's shared source
// with the SSE4 set's names. Only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/TakeMaxMinKernels.h"
#include "kernels/sse4/Vec.h"

#include "kernels/common/TakeMaxMinKernels.inc"
