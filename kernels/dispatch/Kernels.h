#pragma once

// The dispatch level's copies of SSE4 entries and kernels, declared from the
// family lists' GEN entries: each is the SSE4 set's body built again under
// the level's suffix (kernels/dispatch/KernelSet.h), so it gives the bits of
// the SSE4 kernel beside it in its row. The level's table holds
// computeMagnitude_gen and computePhase_gen, which call
// computeMagnitudeKernel_gen and computePhaseKernel_gen; nothing calls the
// others.

#include "kernels/dispatch/LevelDispatch.h"

#define AVX(...)
#define SSE4(...)
#define SSE3(...)
#define GEN(...) __VA_ARGS__
#include "kernels/lists/DeclareFamilies.inc"
#undef AVX
#undef SSE4
#undef SSE3
#undef GEN
