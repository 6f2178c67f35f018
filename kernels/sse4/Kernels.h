#pragma once

// The SSE4 set's whole interface so far: the small-order FFT codelets and
// their handler tables and the array sine and cosine, with the _sse4 suffix.

#include "kernels/sse4/RealFftHandlerTables.h"
#include "kernels/sse4/SinCosKernels.h"
#include "kernels/sse4/SmallFftCodelets.h"
