// Baseline code (SSE2): level 3 runs it. The drivers are the SSE sets' shared
// body; this set's traits are those of its size rule.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/ComplexFftLarge.h"

#include "kernels/sse3/ComplexFftRadix.h"
#include "kernels/sse3/ElementwiseKernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse3/RealFftLargeSizes.h"

#include "kernels/shared/ComplexFftLarge.inc"

static_assert(KernelSetTraits::kLargeFftLastCoreOrder == kSse3LargeLastRadixOrder);
static_assert(KernelSetTraits::kLargeFftFirstTiledOrder == kSse3LargeFirstTileOrder);
