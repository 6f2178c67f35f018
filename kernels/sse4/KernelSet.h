// The SSE4 set's name and traits for the shared bodies (kernels/shared/,
// kernels/sse/): the set's own .cpp files and the units built from the
// bodies include it first; no header does.
#pragma once

#include "kernels/common/KernelNames.h"

#define KERNEL_SET_SUFFIX _sse4

// Kernels the sets name apart, with this set's names
// (replaceBelowKernel_sse4, takeMaxKernel_sse4 ...).
#define REPLACE_BELOW_KERNEL replaceBelowKernel
#define TAKE_MAX_KERNEL takeMaxKernel
#define TAKE_MIN_KERNEL takeMinKernel
#define SUM_SQUARES_KERNEL normL2SquaredFloat
#define DOT_PRODUCT_KERNEL dotProductKernel
#define MULTIPLY_COMPLEX_KERNEL multiplyComplexKernel
#define ZERO_FILL_KERNEL zeroFillKernel
#define ABS_KERNEL absKernel
#define MEAN_KERNEL meanKernel
#define STD_DEV_KERNEL stdDevKernel
#define BLOCK_MAX_KERNEL blockMaximum
#define BLOCK_MIN_KERNEL blockMinimum
#define FIND_PATTERN_KERNEL findFirstPattern
#define DIVIDE_CHECKED_KERNEL divideChecked
#define SQRT_IN_PLACE_KERNEL sqrtInPlaceKernel
#define MULTIPLY_COMPLEX_OUT_KERNEL multiplyComplexOutKernel
#define BLOCK_MIN_INT16_KERNEL minInt16Block
#define BLOCK_MAX_INT16_KERNEL maxInt16Block
#define FIND_VALUE_INT16_KERNEL findFirstInt16
#define FIND_MIN_DOUBLE_KERNEL findMinIndexDouble
#define FIND_MAX_DOUBLE_KERNEL findMaxIndexDouble
#define MAGNITUDE_SPLIT_FLOAT_KERNEL computeMagnitudeSplitKernel
#define MAGNITUDE_COMPLEX_DOUBLE_KERNEL computeMagnitudeF64Kernel
#define MAGNITUDE_SPLIT_DOUBLE_KERNEL computeMagnitudeSplitF64Kernel
#define MAGNITUDE_COMPLEX_INT16_KERNEL computeMagnitudeI16Kernel
#define MAGNITUDE_SCALED_INT16_KERNEL computeMagnitudeI16ScaledKernel
#define MAGNITUDE_SCALED_SPLIT_INT16_KERNEL computeMagnitudeSplitI16ScaledKernel
#define MAGNITUDE_SCALED_INT32_KERNEL computeMagnitudeI32ScaledKernel

// 16-byte vectors; the codelets stop at complex order 5.
#define SMALL_FFT_MAX_COMPLEX_ORDER 5
// The scaled complex codelet of order 4 multiplies the operands of its last
// butterflies, that of order 5 its final values.
#define SMALL_FFT_COMPLEX4_SCALES lastButterflies
#define SMALL_FFT_COMPLEX5_SCALES outputs

// The two-level split-step tables from real order 21 (M = 2^20).
#define REAL_FFT_TWO_LEVEL_ORDER 21

// The real FFT: the radix FFT through order 18, the large-order FFT above it
// through order 29.
#define REAL_FFT_LAST_RADIX_ORDER 18
#define REAL_FFT_LAST_ORDER 29

// Its set-up: the large-order sizes split off 2^4 rows through complex
// order 19; the radix table in blocks of 4 k, its last 4 complex slots left
// as they were; the header cleared by zeroBytes_sse4.
#define REAL_FFT_LAST_SPLIT4_ORDER 19
#define REAL_FFT_RADIX_TWIDDLE_BLOCK 4
#define REAL_FFT_RADIX_TABLE_ZERO_TAIL 0
#define REAL_FFT_HEADER_CLEAR_KERNEL zeroBytes

// The element-wise kernels prefetch: the second source 64 bytes ahead of
// every block, and the constant kernels' array (non-temporal) when it holds
// more than 262144 elements.
#define ELEMENTWISE_SOURCE_PREFETCH_BYTES 64
#define ELEMENTWISE_CONSTANT_PREFETCH_ABOVE 262144

// The square-root loop over two 16-byte aligned arrays does not prefetch
// (the SSE3 set's does); its other difference, the all-zero test of a mask,
// is vec::anyLaneSet. Neither shows in a result, a flag or MXCSR.
#define SQRT_LOOP_PREFETCHES_ALIGNED 0

// The division of bytes by a constant widens them by the SSSE3 byte shuffle
// (an ISA object); the lanes are those the SSE3 set unpacks.
#define BYTE_CONSTANT_WIDENS_BY_SHUFFLE 1

// The scaled integer logarithms multiply P(z) by s times the multiplier;
// the double-precision logarithm evaluates its polynomial by Horner's rule.
#define LOG_SCALED_MULTIPLIES_REDUCED_FIRST 1
#define LOG_DOUBLE_SPLITS_POLYNOMIAL 0

// The split float magnitude takes the interleaved magnitude's Newton step,
// (g * -0.5) * (r * g - 3).
#define MAGNITUDE_SPLIT_NEGATED_STEP 1

// The large-order set-up: level tables in blocks of 4 positions, built by
// buildLevelTwiddles_sse4.
#define REAL_FFT_LEVEL_TWIDDLE_BLOCK 4
#define REAL_FFT_LEVEL_TWIDDLES_BUILDER buildLevelTwiddles

// The large-order complex FFT (kernels/shared/ComplexFftLarge.inc): leaves of
// up to 2^17 values by complexFftRadixCore*_sse4, deeper ones by
// complexFftLargeLevel*_sse4; complex order 18 bit-reversed by the index,
// from 19 by tiles, out of place straight from the source below 23 and from
// 23 after a copy in 64 MiB chunks.
#define LARGE_FFT_CORE_FORWARD complexFftRadixCoreForward
#define LARGE_FFT_CORE_INVERSE complexFftRadixCoreInverse
#define LARGE_FFT_LEVEL_FORWARD complexFftLargeLevelForward
#define LARGE_FFT_LEVEL_INVERSE complexFftLargeLevelInverse
#define LARGE_FFT_LAST_CORE_ORDER 17
#define LARGE_FFT_INDEX_ORDER 18
#define LARGE_FFT_FIRST_TILED_ORDER 19
#define LARGE_FFT_FIRST_COPIED_ORDER 23
#define LARGE_FFT_COPY_CHUNK_BYTES (std::int64_t{64} << 20)
