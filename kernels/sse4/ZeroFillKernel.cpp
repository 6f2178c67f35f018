// Built with -msse4.2: the SSE sets' zero fill with the SSE4 set's names.
// Only functions of internal linkage besides the declared kernels, and no
// header that could bring an inline function (see kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/Vec.h"
#include "kernels/sse4/ZeroFillKernel.h"

#include "kernels/common/ZeroFillKernel.inc"
