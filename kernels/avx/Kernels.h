#pragma once

// The AVX set's whole interface: every operation, kernel, table and FFT
// entry point the dispatch and the tests reach by name, with the _avx suffix.

#include "kernels/avx/BitReversalKernels.h"
#include "kernels/avx/ColumnPasses.h"
#include "kernels/avx/ComplexFftLarge.h"
#include "kernels/avx/ComplexFftRadix.h"
#include "kernels/avx/ComplexFftSplit.h"
#include "kernels/avx/ComplexThresholdKernels.h"
#include "kernels/avx/DivideSqrtKernels.h"
#include "kernels/avx/ElementThresholdKernels.h"
#include "kernels/avx/ElementwiseKernels.h"
#include "kernels/avx/ExpLogKernels.h"
#include "kernels/avx/ExtremumKernels.h"
#include "kernels/avx/LargeBitReversal.h"
#include "kernels/avx/LogDoubleKernels.h"
#include "kernels/avx/LogScaledKernels.h"
#include "kernels/avx/MagnitudeKernels.h"
#include "kernels/avx/MemoryKernels.h"
#include "kernels/avx/MultiplyAccumulateKernels.h"
#include "kernels/avx/NormKernels.h"
#include "kernels/avx/PhaseKernels.h"
#include "kernels/avx/ProductKernels.h"
#include "kernels/avx/RealFftHandlerTables.h"
#include "kernels/avx/RealFftSetup.h"
#include "kernels/avx/RealFftSplitSteps.h"
#include "kernels/avx/RealFftTransforms.h"
#include "kernels/avx/ScaledMagnitudeKernels.h"
#include "kernels/avx/SumKernels.h"
#include "kernels/avx/TakeMaxMinKernels.h"
#include "kernels/avx/ThresholdKernels.h"

// The kernels of every family's list (kernels/lists/Families.inc) with this
// set's names.
#define AVX(...) __VA_ARGS__
#define SSE4(...)
#define SSE3(...)
#define GEN(...)
#include "kernels/lists/DeclareFamilies.inc"
#undef AVX
#undef SSE4
#undef SSE3
#undef GEN
