// Built with -msse4.2 for its SSSE3 byte shuffle: only functions of internal
// linkage besides the declared kernel (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ScaledDivisionKernels.h"

#include "kernels/common/SseByteConstantDivision.inc"
