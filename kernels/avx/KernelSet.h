// The AVX set's name and traits for the shared bodies (kernels/shared/,
// kernels/sse/): the set's own .cpp files and the units built from the
// bodies include it first; no header does.
#pragma once

#include "kernels/common/KernelNames.h"

#define KERNEL_SET_SUFFIX _avx

// Kernels the sets name apart: the AVX set keeps its own names
// (replaceBelowFloat_avx, takeMaxFloat_avx ...).
#define REPLACE_BELOW_KERNEL replaceBelowFloat
#define TAKE_MAX_KERNEL takeMaxFloat
#define TAKE_MIN_KERNEL takeMinFloat
#define SUM_SQUARES_KERNEL sumSquaresFloat
#define DOT_PRODUCT_KERNEL dotProductFloat
#define ZERO_FILL_KERNEL zeroFillKernel
#define ABS_KERNEL absKernel
#define MAX_ABS_KERNEL maxAbsFloat
#define SUM_ABS_KERNEL sumAbsFloat
#define MAX_ABS_DIFF_KERNEL maxAbsDiffFloat
#define SUM_ABS_DIFF_KERNEL sumAbsDiffFloat
#define SUM_SQUARED_DIFF_KERNEL sumSquaredDiffFloat

// The norms' maxima skip a NaN: the running maximum is the maximum
// instruction's second operand.
#define NORM_MAXIMUM_SKIPS_NAN 1

// 32-byte vectors; the codelets have complex order 6.
#define SMALL_FFT_MAX_COMPLEX_ORDER 6
// The scaled complex codelet of order 4 multiplies its final values, those
// of orders 5 and 6 their inputs.
#define SMALL_FFT_COMPLEX4_SCALES outputs
#define SMALL_FFT_COMPLEX5_SCALES inputs

// The two-level split-step tables from real order 19 (M = 2^18).
#define REAL_FFT_TWO_LEVEL_ORDER 19

// The real FFT: the radix FFT through order 19, the large-order FFT above it
// through order 29.
#define REAL_FFT_LAST_RADIX_ORDER 19
#define REAL_FFT_LAST_ORDER 29

// Its set-up: the large-order levels split off 2^4 rows through complex
// order 22; the radix table in blocks of 8 k after its first section, its
// last 4 complex slots zero; the header cleared by setZeroBytes_avx.
#define REAL_FFT_LAST_SPLIT4_ORDER 22
#define REAL_FFT_RADIX_TWIDDLE_BLOCK 8
#define REAL_FFT_RADIX_TABLE_ZERO_TAIL 1
#define REAL_FFT_HEADER_CLEAR_KERNEL setZeroBytes

// The scaled integer logarithms multiply s P(z) by the multiplier; the
// double-precision logarithm evaluates its polynomial by Horner's rule.
#define LOG_SCALED_MULTIPLIES_REDUCED_FIRST 0
#define LOG_DOUBLE_SPLITS_POLYNOMIAL 0

// The large-order set-up: level tables in blocks of 8 positions, built by
// buildLargeOrderTwiddles_avx.
#define REAL_FFT_LEVEL_TWIDDLE_BLOCK 8
#define REAL_FFT_LEVEL_TWIDDLES_BUILDER buildLargeOrderTwiddles
