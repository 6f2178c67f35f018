#pragma once

// The SSE4 set's interface so far: the element-wise operations and their
// kernels, the division and square root and their forms for other types, the
// reductions both SSE sets share, the complex magnitudes and phases, the
// mean, standard deviation, extremes, sums, element-wise maximum, norm, dot
// and spectrum products, the exponential and logarithm, the real FFT of
// orders 0 to 29 with its radix and cache-blocked complex FFTs, split
// steps, small-order codelets and handler tables, the large-order FFT's
// kernels and byte copy,
// and the array sine and cosine, with the _sse4 suffix.

#include "kernels/sse4/ArithmeticKernels.h"
#include "kernels/sse4/BitReversalKernels.h"
#include "kernels/sse4/BitReversePermute.h"
#include "kernels/sse4/ComplexFftLarge.h"
#include "kernels/sse4/ComplexFftRadix.h"
#include "kernels/sse4/ComplexFftSplit.h"
#include "kernels/sse4/ComplexFftStride8.h"
#include "kernels/sse4/ComplexKernels.h"
#include "kernels/sse4/ComplexThresholdKernels.h"
#include "kernels/sse4/DivideSqrtKernels.h"
#include "kernels/sse4/ElementThresholdKernels.h"
#include "kernels/sse4/ElementwiseKernels.h"
#include "kernels/sse4/ExpLogKernels.h"
#include "kernels/sse4/FloatDivisionKernels.h"
#include "kernels/sse4/LargeFftKernels.h"
#include "kernels/sse4/LogDoubleKernels.h"
#include "kernels/sse4/LogFloatKernels.h"
#include "kernels/sse4/LogScaledKernels.h"
#include "kernels/sse4/MagnitudeTypesKernels.h"
#include "kernels/sse4/MultiplyAccumulateKernels.h"
#include "kernels/sse4/NormKernels.h"
#include "kernels/sse4/OtherTypeExtremaKernels.h"
#include "kernels/sse4/OtherTypeStatisticsKernels.h"
#include "kernels/sse4/ProductKernels.h"
#include "kernels/sse4/RealFftHandlerTables.h"
#include "kernels/sse4/RealFftSetup.h"
#include "kernels/sse4/RealFftSplitSteps.h"
#include "kernels/sse4/RealFftTransforms.h"
#include "kernels/sse4/ReductionKernels.h"
#include "kernels/sse4/ScaledDivisionKernels.h"
#include "kernels/sse4/ScaledMagnitudeKernels.h"
#include "kernels/sse4/ScaledSumKernels.h"
#include "kernels/sse4/SinCosKernels.h"
#include "kernels/sse4/SmallFftCodelets.h"
#include "kernels/sse4/SplitRowCopyKernels.h"
#include "kernels/sse4/SqrtOtherTypesKernels.h"
#include "kernels/sse4/StatisticsKernels.h"
#include "kernels/sse4/TakeMaxMinKernels.h"
#include "kernels/sse4/ThresholdKernels.h"
#include "kernels/sse4/VectorNormKernels.h"
#include "kernels/sse4/ZeroFillKernel.h"
