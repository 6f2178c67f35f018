// Built with -mavx: the norms' shared source with the AVX set's names. Only
// functions of internal linkage besides the declared kernels
// (kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/VectorNormKernels.h"

#include "kernels/common/VectorNorms.inc"
