// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt). The transforms are the shared body; the orders
// above the radix FFT's take this set's large-order FFT.

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/RealFftTransforms.h"

#include "kernels/avx/ComplexFftLarge.h"
#include "kernels/avx/ComplexFftRadix.h"
#include "kernels/avx/ElementwiseKernels.h"
#include "kernels/avx/RealFftHandlerTables.h"
#include "kernels/avx/RealFftSplitSteps.h"

#include "kernels/common/RealFftTransforms.inc"
