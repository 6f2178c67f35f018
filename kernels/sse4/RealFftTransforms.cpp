// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt). The transforms are the shared body.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/RealFftTransforms.h"

#include "kernels/sse4/ComplexFftRadix.h"
#include "kernels/sse4/Kernels.h"

#include "kernels/common/RealFftTransforms.inc"
