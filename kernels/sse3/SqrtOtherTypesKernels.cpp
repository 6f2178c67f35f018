// Built with -msse3: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/SqrtOtherTypesKernels.h"

#include "kernels/common/SseSqrtOtherTypes.inc"
