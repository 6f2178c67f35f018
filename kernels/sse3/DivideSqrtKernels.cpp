// Built with -msse3: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/DivideSqrtKernels.h"
#include "kernels/sse3/Vec.h"

#include "kernels/common/SseDivideSqrt.inc"
#include "kernels/common/SseDivideSqrtEntryPoints.inc"
