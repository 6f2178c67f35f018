// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt). The drivers are the SSE sets'
// shared body with this set's traits.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ComplexFftLarge.h"

#include "kernels/sse4/BitReversePermute.h"
#include "kernels/sse4/ComplexFftRadix.h"
#include "kernels/sse4/ElementwiseKernels.h"
#include "kernels/sse4/LargeFftKernels.h"
#include "kernels/sse4/RealFftSetup.h"

#include "kernels/common/ComplexFftLarge.inc"
