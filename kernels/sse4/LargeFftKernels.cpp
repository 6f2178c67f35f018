// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/LargeFftKernels.h"
#include "kernels/sse4/Vec.h"

#include "kernels/common/LargeFftKernels.inc"
