// Built with -mavx: the element-wise kernels' shared sources with the AVX
// set's names. Only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/ElementwiseKernels.h"
#include "kernels/avx/MemoryKernels.h"
#include "kernels/avx/ThresholdKernels.h"
#include "kernels/avx/Vec.h"

#include "kernels/common/ArithmeticKernels.inc"
#include "kernels/common/ElementwiseKernels.inc"
#include "kernels/common/ZeroScaleEntryPoints.inc"
