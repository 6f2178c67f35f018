// Built with -msse4.2: the dot product's source shared with the AVX set and
// the spectrum product's shared with the SSE3 set, with the SSE4 set's
// names. Only functions of internal linkage besides the declared kernels
// (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ProductKernels.h"

#include "kernels/common/DotProduct.inc"
#include "kernels/common/SseSpectrumProduct.inc"
