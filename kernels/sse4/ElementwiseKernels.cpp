// Built with -msse4.2: the element-wise kernels' shared source with the SSE4
// set's names. Only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ArithmeticKernels.h"
#include "kernels/sse4/ElementwiseKernels.h"
#include "kernels/sse4/ThresholdKernels.h"
#include "kernels/sse4/Vec.h"
#include "kernels/sse4/ZeroFillKernel.h"

#include "kernels/common/ElementwiseKernels.inc"
#include "kernels/common/ZeroScaleEntryPoints.inc"
