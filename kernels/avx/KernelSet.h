// The AVX set's name and traits for the shared bodies (kernels/shared/,
// kernels/sse/): the set's own .cpp files and the units built from the
// bodies include it first; no header does.
#pragma once

#include "kernels/common/KernelNames.h"
#include "kernels/common/SmallFftScalePoint.h"

#include <cstdint>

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

// The real FFT's set-up clears its header by setZeroBytes_avx and builds the
// large-order level tables by buildLargeOrderTwiddles_avx.
#define REAL_FFT_HEADER_CLEAR_KERNEL setZeroBytes
#define REAL_FFT_LEVEL_TWIDDLES_BUILDER buildLargeOrderTwiddles

// 32-byte vectors; the codelets have complex order 6. A macro as well as
// the trait below: it decides which codelets the shared body defines and
// the handler tables name, and the order-6 codelets are declared in this
// set alone.
#define SMALL_FFT_MAX_COMPLEX_ORDER 6

namespace
{
// The set's traits, which the shared bodies read as KernelSetTraits::kName.
struct AvxTraits
{
    // The norms' maxima skip a NaN: the running maximum is the maximum
    // instruction's second operand.
    static constexpr bool kNormMaximumSkipsNan = true;

    // The element-wise kernels do not prefetch.
    static constexpr int kElementwiseSourcePrefetchBytes = 0;
    static constexpr std::int64_t kElementwiseConstantPrefetchAbove = 0;

    // The codelets' last complex order (SMALL_FFT_MAX_COMPLEX_ORDER). The
    // scaled complex codelet of order 4 multiplies its final values, those
    // of orders 5 and 6 their inputs.
    static constexpr int kSmallFftMaxComplexOrder = SMALL_FFT_MAX_COMPLEX_ORDER;
    static constexpr ScalePoint kSmallFftComplex4Scales = ScalePoint::outputs;
    static constexpr ScalePoint kSmallFftComplex5Scales = ScalePoint::inputs;

    // The two-level split-step tables from real order 19 (M = 2^18).
    static constexpr int kRealFftTwoLevelOrder = 19;

    // The real FFT: the radix FFT through order 19, the large-order FFT above
    // it through order 29.
    static constexpr int kRealFftLastRadixOrder = 19;
    static constexpr int kRealFftLastOrder = 29;

    // Its set-up: the large-order levels split off 2^4 rows through complex
    // order 22; the radix table in blocks of 8 k after its first section, its
    // last 4 complex slots zero; the large-order level tables in blocks of 8
    // positions.
    static constexpr int kRealFftLastSplit4Order = 22;
    static constexpr int kRealFftRadixTwiddleBlock = 8;
    static constexpr bool kRealFftRadixTableZeroTail = true;
    static constexpr int kRealFftLevelTwiddleBlock = 8;

    // The scaled integer logarithms multiply s P(z) by the multiplier; the
    // double-precision logarithm evaluates its polynomial by Horner's rule.
    static constexpr bool kLogScaledMultipliesReducedFirst = false;
    static constexpr bool kLogDoubleSplitsPolynomial = false;
};

using KernelSetTraits = AvxTraits;
} // namespace
