// Built with -mavx: the norm's shared source with the AVX set's names. Only
// functions of internal linkage besides the declared kernels (see
// kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/NormKernels.h"

#include "kernels/common/NormKernels.inc"
