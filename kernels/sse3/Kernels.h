#pragma once

// The SSE3 set's interface so far: the exponential and the logarithm, the
// array sine and cosine, the real FFT's small-order codelets and handler
// tables, with the _sse3 suffix.

#include "kernels/sse3/ExpLogKernels.h"
#include "kernels/sse3/RealFftHandlerTables.h"
#include "kernels/sse3/SinCosKernels.h"
#include "kernels/sse3/SmallFftCodelets.h"
