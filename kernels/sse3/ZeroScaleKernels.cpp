// Built for baseline x86-64 over the SSE2 layer: the zero fill, the scaling
// and their entry points, which the SSE3 set's real FFT runs on processors
// with SSE2 only.

#include "kernels/sse3/KernelSet.h"

#include "kernels/common/VecBaseline.h"
#include "kernels/sse3/ElementwiseKernels.h"

#include "kernels/common/ScaleInPlaceKernel.inc"
#include "kernels/common/ZeroFillKernel.inc"
#include "kernels/common/ZeroScaleEntryPoints.inc"
