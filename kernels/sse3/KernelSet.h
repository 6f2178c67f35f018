// The SSE3 set's name and traits for the shared bodies (kernels/shared/,
// kernels/sse/): the set's own .cpp files and the units built from the
// bodies include it first; no header does.
#pragma once

#include "kernels/common/KernelNames.h"
#include "kernels/common/SmallFftScalePoint.h"

#include <cstdint>

#define KERNEL_SET_SUFFIX _sse3

// Kernels the sets name apart, with this set's names
// (replaceBelowKernel_sse3, takeMaxKernel_sse3, computeNormKernel_sse3 ...).
#define REPLACE_BELOW_KERNEL replaceBelowKernel
#define TAKE_MAX_KERNEL takeMaxKernel
#define SUM_SQUARES_KERNEL computeNormKernel
#define DOT_PRODUCT_KERNEL dotProductKernel
#define MULTIPLY_COMPLEX_KERNEL multiplySpectrumKernel
#define ZERO_FILL_KERNEL setZeroKernel
#define ABS_KERNEL applyAbsKernel
#define MEAN_KERNEL computeMeanKernel
#define STD_DEV_KERNEL computeStdDevKernel
#define BLOCK_MAX_KERNEL blockMax
#define BLOCK_MIN_KERNEL blockMin
#define FIND_PATTERN_KERNEL findValueIndex
#define DIVIDE_CHECKED_KERNEL divideKernel
#define SQRT_IN_PLACE_KERNEL applySqrtKernel
#define TAKE_MIN_KERNEL takeMin
#define MAX_ABS_KERNEL maxAbs
#define SUM_ABS_KERNEL sumAbs
#define MAX_ABS_DIFF_KERNEL maxAbsDiff
#define SUM_ABS_DIFF_KERNEL sumAbsDiff
#define SUM_SQUARED_DIFF_KERNEL sumSquaredDiff
#define BLOCK_MIN_INT16_KERNEL blockMinInt16
#define BLOCK_MAX_INT16_KERNEL blockMaxInt16
#define FIND_VALUE_INT16_KERNEL findValueIndexInt16
#define FIND_MIN_DOUBLE_KERNEL findMinDouble
#define FIND_MAX_DOUBLE_KERNEL findMaxDouble
#define MULTIPLY_COMPLEX_OUT_KERNEL multiplyComplexFloat
#define MAGNITUDE_SPLIT_FLOAT_KERNEL computeMagnitudeSplit
#define MAGNITUDE_COMPLEX_DOUBLE_KERNEL computeMagnitudeComplexDouble
#define MAGNITUDE_SPLIT_DOUBLE_KERNEL computeMagnitudeSplitDouble
#define MAGNITUDE_COMPLEX_INT16_KERNEL computeMagnitudeComplexInt16
#define MAGNITUDE_SCALED_INT16_KERNEL computeMagnitudeComplexInt16Scaled
#define MAGNITUDE_SCALED_SPLIT_INT16_KERNEL computeMagnitudeSplitInt16Scaled
#define MAGNITUDE_SCALED_INT32_KERNEL computeMagnitudeComplexInt32Scaled

// The large-order complex FFT (kernels/shared/ComplexFftLarge.inc): leaves
// by complexFftRadix*Permuted_sse3, deeper levels by
// complexFftLarge*Level_sse3.
#define LARGE_FFT_CORE_FORWARD complexFftRadixForwardPermuted
#define LARGE_FFT_CORE_INVERSE complexFftRadixInversePermuted
#define LARGE_FFT_LEVEL_FORWARD complexFftLargeForwardLevel
#define LARGE_FFT_LEVEL_INVERSE complexFftLargeInverseLevel

// 16-byte vectors; the codelets stop at complex order 5. A macro as well as
// the trait below: it decides which codelets the shared body defines and
// the handler tables name, and the order-6 codelets are declared in the AVX
// set alone.
#define SMALL_FFT_MAX_COMPLEX_ORDER 5

namespace
{
// The set's traits, which the shared bodies read as KernelSetTraits::kName.
struct Sse3Traits
{
    // The norms' maxima keep a NaN in its lane until the lane's next value
    // replaces it.
    static constexpr bool kNormMaximumSkipsNan = false;

    // The element-wise kernels prefetch as the SSE4 set's: the scaling is
    // that set's kernel built under this set's name, so it keeps its
    // non-temporal prefetch of arrays above 262144 elements.
    static constexpr int kElementwiseSourcePrefetchBytes = 64;
    static constexpr std::int64_t kElementwiseConstantPrefetchAbove = 262144;

    // The square-root loop over two 16-byte aligned arrays prefetches the
    // source 96 bytes ahead as its other loops do; a mask is tested by its
    // sign bits (vec::anyLaneSet). Neither shows in a result, a flag or
    // MXCSR.
    static constexpr bool kSqrtLoopPrefetchesAligned = true;

    // The division of bytes by a constant widens them by unpacking against
    // zero (baseline code).
    static constexpr bool kByteConstantWidensByShuffle = false;

    // The codelets' last complex order (SMALL_FFT_MAX_COMPLEX_ORDER); every
    // scaled complex codelet multiplies its final values.
    static constexpr int kSmallFftMaxComplexOrder = SMALL_FFT_MAX_COMPLEX_ORDER;
    static constexpr ScalePoint kSmallFftComplex4Scales = ScalePoint::outputs;
    static constexpr ScalePoint kSmallFftComplex5Scales = ScalePoint::outputs;

    // The scaled integer logarithms multiply P(z) by s times the multiplier;
    // the double-precision logarithm evaluates its polynomial in even and odd
    // halves.
    static constexpr bool kLogScaledMultipliesReducedFirst = true;
    static constexpr bool kLogDoubleSplitsPolynomial = true;

    // The split float magnitude writes its Newton step (g * 0.5) * (3 - r * g).
    static constexpr bool kMagnitudeSplitNegatedStep = false;

    // The large-order complex FFT (the values of
    // kernels/sse3/RealFftLargeSizes.h): leaves of up to 2^16 values by the
    // radix core, deeper ones by a further level; complex order 17
    // bit-reversed by the index, from 18 out of place after a copy in 8 MiB
    // chunks, then in place by the index below 20 and by tiles from 20.
    static constexpr int kLargeFftLastCoreOrder = 16;
    static constexpr int kLargeFftIndexOrder = 17;
    static constexpr int kLargeFftFirstTiledOrder = 20;
    static constexpr int kLargeFftFirstCopiedOrder = 18;
    static constexpr std::int64_t kLargeFftCopyChunkBytes = std::int64_t{8} << 20;
};

using KernelSetTraits = Sse3Traits;
} // namespace
