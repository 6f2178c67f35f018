// Built with -msse3: the norms' shared source with the SSE3 set's names.
// Only functions of internal linkage besides the declared kernels
// (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/VectorNormKernels.h"

#include "kernels/common/VectorNorms.inc"
