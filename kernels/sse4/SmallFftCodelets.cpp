// Built for baseline x86-64 (straight-line code that needs nothing above
// SSE2): the codelets' shared source with the SSE4 set's names.

#include "kernels/sse4/SmallFftCodelets.h"
#include "kernels/sse4/KernelSet.h"

#include "kernels/common/SmallFftCodelets.inc"
