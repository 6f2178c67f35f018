// Built with -msse4.2: the norm's shared source with the SSE4 set's names.
// Only functions of internal linkage besides the declared kernels
// (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/NormKernels.h"

#include "kernels/common/NormKernels.inc"
