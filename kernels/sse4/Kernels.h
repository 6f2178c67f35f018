#pragma once

// The SSE4 set's whole interface so far: the small-order FFT codelets and
// their handler tables, the array sine and cosine, the division and square
// root and the reductions both SSE sets share, with the _sse4 suffix.

#include "kernels/sse4/DivideSqrtKernels.h"
#include "kernels/sse4/RealFftHandlerTables.h"
#include "kernels/sse4/ReductionKernels.h"
#include "kernels/sse4/SinCosKernels.h"
#include "kernels/sse4/SmallFftCodelets.h"
