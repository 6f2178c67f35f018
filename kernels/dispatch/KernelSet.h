// The dispatch level's name for the SSE4 set's bodies it builds again: the
// SSE4 set's traits, so the same steps, under the level's suffix, so that
// computeMagnitudeKernel_gen is computeMagnitudeKernel_sse4's text compiled
// a second time. The units built from the bodies include it first; no
// header does.
#pragma once

#include "kernels/sse4/KernelSet.h"

#undef KERNEL_SET_SUFFIX
#define KERNEL_SET_SUFFIX _gen
