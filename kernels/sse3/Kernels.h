#pragma once

// The SSE3 set's interface so far: the exponential and the logarithm, the
// array sine and cosine, the real FFT's size query, set-up, radix complex
// FFTs, bit-reversal permutations, split steps, small-order codelets and
// handler tables, with the _sse3 suffix.

#include "kernels/sse3/BitReversePermute.h"
#include "kernels/sse3/ComplexFftRadix.h"
#include "kernels/sse3/ExpLogKernels.h"
#include "kernels/sse3/RealFftHandlerTables.h"
#include "kernels/sse3/RealFftLargeSizes.h"
#include "kernels/sse3/RealFftSetup.h"
#include "kernels/sse3/RealFftSplitSteps.h"
#include "kernels/sse3/SinCosKernels.h"
#include "kernels/sse3/SmallFftCodelets.h"
