#pragma once

// The SSE3 set's interface: the element-wise operations and their kernels,
// thresholds, clamps and replacements of every element type, the division
// and square root and their forms for other types, the complex magnitudes
// and phases, the reductions, mean, standard deviation, extremes, norms,
// sums, dot and spectrum products, the exponential and the logarithms, the
// array sine and cosine, and the real FFT of orders 0 to 29 with its size
// query, set-up, radix and cache-blocked complex FFTs and their kernels,
// bit-reversal permutations, split steps, small-order codelets and handler
// tables, with the _sse3 suffix.

#include "kernels/sse3/ComplexFftLarge.h"
#include "kernels/sse3/ComplexFftRadix.h"
#include "kernels/sse3/ComplexFftSplit.h"
#include "kernels/sse3/ComplexThresholdKernels.h"
#include "kernels/sse3/DivideSqrtKernels.h"
#include "kernels/sse3/DotProductKernels.h"
#include "kernels/sse3/ElementThresholdKernels.h"
#include "kernels/sse3/ElementwiseKernels.h"
#include "kernels/sse3/ExpLogKernels.h"
#include "kernels/sse3/LogDoubleKernels.h"
#include "kernels/sse3/LogFloatKernels.h"
#include "kernels/sse3/LogScaledKernels.h"
#include "kernels/sse3/MagnitudeVariantKernels.h"
#include "kernels/sse3/NormKernels.h"
#include "kernels/sse3/PhaseSplitKernel.h"
#include "kernels/sse3/ProductKernels.h"
#include "kernels/sse3/RadixTwiddles.h"
#include "kernels/sse3/RealFftHandlerTables.h"
#include "kernels/sse3/RealFftLargeSetup.h"
#include "kernels/sse3/RealFftLargeSizes.h"
#include "kernels/sse3/RealFftSetup.h"
#include "kernels/sse3/RealFftSplitSteps.h"
#include "kernels/sse3/RealFftTransforms.h"
#include "kernels/sse3/ScaledMagnitudeKernels.h"
#include "kernels/sse3/TakeMaxMinKernels.h"
#include "kernels/sse3/ThresholdKernels.h"

// The kernels of every family's list (kernels/lists/Families.inc) with this
// set's names.
#define AVX(...)
#define SSE4(...)
#define SSE3(...) __VA_ARGS__
#define GEN(...)
#include "kernels/lists/DeclareFamilies.inc"
#undef AVX
#undef SSE4
#undef SSE3
#undef GEN
