// The SSE3 set's name and traits for the shared bodies (kernels/shared/,
// kernels/sse/): the set's own .cpp files and the units built from the
// bodies include it first; no header does.
#pragma once

#include "kernels/common/KernelNames.h"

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

// The norms' maxima keep a NaN in its lane until the lane's next value
// replaces it.
#define NORM_MAXIMUM_SKIPS_NAN 0

// The element-wise kernels prefetch as the SSE4 set's: the scaling is that
// set's kernel built under this set's name, so it keeps its non-temporal
// prefetch of arrays above 262144 elements.
#define ELEMENTWISE_SOURCE_PREFETCH_BYTES 64
#define ELEMENTWISE_CONSTANT_PREFETCH_ABOVE 262144

// The square-root loop over two 16-byte aligned arrays prefetches the source
// 96 bytes ahead as its other loops do; a mask is tested by its sign bits
// (vec::anyLaneSet). Neither shows in a result, a flag or MXCSR.
#define SQRT_LOOP_PREFETCHES_ALIGNED 1

// The division of bytes by a constant widens them by unpacking against zero
// (baseline code).
#define BYTE_CONSTANT_WIDENS_BY_SHUFFLE 0

// 16-byte vectors; the codelets stop at complex order 5, and every scaled
// complex codelet multiplies its final values.
#define SMALL_FFT_MAX_COMPLEX_ORDER 5
#define SMALL_FFT_COMPLEX4_SCALES outputs
#define SMALL_FFT_COMPLEX5_SCALES outputs

// The scaled integer logarithms multiply P(z) by s times the multiplier;
// the double-precision logarithm evaluates its polynomial in even and odd
// halves.
#define LOG_SCALED_MULTIPLIES_REDUCED_FIRST 1
#define LOG_DOUBLE_SPLITS_POLYNOMIAL 1

// The split float magnitude writes its Newton step (g * 0.5) * (3 - r * g).
#define MAGNITUDE_SPLIT_NEGATED_STEP 0

// The large-order complex FFT (kernels/shared/ComplexFftLarge.inc; the
// values of kernels/sse3/RealFftLargeSizes.h): leaves of up to 2^16 values
// by complexFftRadix*Permuted_sse3, deeper ones by
// complexFftLarge*Level_sse3; complex order 17 bit-reversed by the index,
// from 18 out of place after a copy in 8 MiB chunks, then in place by the
// index below 20 and by tiles from 20.
#define LARGE_FFT_CORE_FORWARD complexFftRadixForwardPermuted
#define LARGE_FFT_CORE_INVERSE complexFftRadixInversePermuted
#define LARGE_FFT_LEVEL_FORWARD complexFftLargeForwardLevel
#define LARGE_FFT_LEVEL_INVERSE complexFftLargeInverseLevel
#define LARGE_FFT_LAST_CORE_ORDER 16
#define LARGE_FFT_INDEX_ORDER 17
#define LARGE_FFT_FIRST_TILED_ORDER 20
#define LARGE_FFT_FIRST_COPIED_ORDER 18
#define LARGE_FFT_COPY_CHUNK_BYTES (std::int64_t{8} << 20)
