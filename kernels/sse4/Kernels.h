#pragma once

// The SSE4 set's whole interface: every operation, kernel, table and FFT
// entry point the dispatch and the tests reach by name, with the _sse4 suffix.

#include "kernels/sse4/ArithmeticKernels.h"
#include "kernels/sse4/ComplexFftLarge.h"
#include "kernels/sse4/ComplexFftRadix.h"
#include "kernels/sse4/ComplexFftSplit.h"
#include "kernels/sse4/ComplexFftStride8.h"
#include "kernels/sse4/ComplexThresholdKernels.h"
#include "kernels/sse4/DivideSqrtKernels.h"
#include "kernels/sse4/ElementThresholdKernels.h"
#include "kernels/sse4/ElementwiseKernels.h"
#include "kernels/sse4/ExpLogKernels.h"
#include "kernels/sse4/LogDoubleKernels.h"
#include "kernels/sse4/LogFloatKernels.h"
#include "kernels/sse4/LogScaledKernels.h"
#include "kernels/sse4/MagnitudeVariantKernels.h"
#include "kernels/sse4/MultiplyAccumulateKernels.h"
#include "kernels/sse4/NormKernels.h"
#include "kernels/sse4/ProductKernels.h"
#include "kernels/sse4/RealFftHandlerTables.h"
#include "kernels/sse4/RealFftSetup.h"
#include "kernels/sse4/RealFftSplitSteps.h"
#include "kernels/sse4/RealFftTransforms.h"
#include "kernels/sse4/ScaledMagnitudeKernels.h"
#include "kernels/sse4/TakeMaxMinKernels.h"
#include "kernels/sse4/ThresholdKernels.h"
#include "kernels/sse4/VectorNormKernels.h"
#include "kernels/sse4/ZeroFillKernel.h"

// The kernels of every family's list (kernels/lists/Families.inc) with this
// set's names.
#define AVX(...)
#define SSE4(...) __VA_ARGS__
#define SSE3(...)
#define GEN(...)
#include "kernels/lists/DeclareFamilies.inc"
#undef AVX
#undef SSE4
#undef SSE3
#undef GEN
