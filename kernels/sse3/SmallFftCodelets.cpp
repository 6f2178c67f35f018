// Built for baseline x86-64 (level 3 runs the SSE3 set's real FFT on
// processors with SSE2 only): the codelets' shared source with the SSE3
// set's names.

#include "kernels/sse3/SmallFftCodelets.h"
#include "kernels/sse3/KernelSet.h"

#include "kernels/common/SmallFftCodelets.inc"
