// The SSE4 set's name and traits for the shared bodies (kernels/shared/,
// kernels/sse/): the set's own .cpp files and the units built from the
// bodies include it first; no header does.
#pragma once

#include "kernels/common/KernelNames.h"
#include "kernels/common/SmallFftScalePoint.h"

#include <cstdint>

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

// The real FFT's set-up clears its header by zeroBytes_sse4 and builds the
// large-order level tables by buildLevelTwiddles_sse4.
#define REAL_FFT_HEADER_CLEAR_KERNEL zeroBytes
#define REAL_FFT_LEVEL_TWIDDLES_BUILDER buildLevelTwiddles

// The large-order complex FFT (kernels/shared/ComplexFftLarge.inc): leaves
// by complexFftRadixCore*_sse4, deeper levels by complexFftLargeLevel*_sse4.
#define LARGE_FFT_CORE_FORWARD complexFftRadixCoreForward
#define LARGE_FFT_CORE_INVERSE complexFftRadixCoreInverse
#define LARGE_FFT_LEVEL_FORWARD complexFftLargeLevelForward
#define LARGE_FFT_LEVEL_INVERSE complexFftLargeLevelInverse

// 16-byte vectors; the codelets stop at complex order 5. A macro as well as
// the trait below: it decides which codelets the shared body defines and
// the handler tables name, and the order-6 codelets are declared in the AVX
// set alone.
#define SMALL_FFT_MAX_COMPLEX_ORDER 5

namespace
{
// The set's traits, which the shared bodies read as KernelSetTraits::kName.
struct Sse4Traits
{
    // The element-wise kernels prefetch: the second source 64 bytes ahead of
    // every block, and the constant kernels' array (non-temporal) when it
    // holds more than 262144 elements.
    static constexpr int kElementwiseSourcePrefetchBytes = 64;
    static constexpr std::int64_t kElementwiseConstantPrefetchAbove = 262144;

    // The square-root loop over two 16-byte aligned arrays does not prefetch
    // (the SSE3 set's does); its other difference, the all-zero test of a
    // mask, is vec::anyLaneSet. Neither shows in a result, a flag or MXCSR.
    static constexpr bool kSqrtLoopPrefetchesAligned = false;

    // The division of bytes by a constant widens them by the SSSE3 byte
    // shuffle (an ISA object); the lanes are those the SSE3 set unpacks.
    static constexpr bool kByteConstantWidensByShuffle = true;

    // The codelets' last complex order (SMALL_FFT_MAX_COMPLEX_ORDER). The
    // scaled complex codelet of order 4 multiplies the operands of its last
    // butterflies, that of order 5 its final values.
    static constexpr int kSmallFftMaxComplexOrder = SMALL_FFT_MAX_COMPLEX_ORDER;
    static constexpr ScalePoint kSmallFftComplex4Scales = ScalePoint::lastButterflies;
    static constexpr ScalePoint kSmallFftComplex5Scales = ScalePoint::outputs;

    // The two-level split-step tables from real order 21 (M = 2^20).
    static constexpr int kRealFftTwoLevelOrder = 21;

    // The real FFT: the radix FFT through order 18, the large-order FFT above
    // it through order 29.
    static constexpr int kRealFftLastRadixOrder = 18;
    static constexpr int kRealFftLastOrder = 29;

    // Its set-up: the large-order sizes split off 2^4 rows through complex
    // order 19; the radix table in blocks of 4 k, its last 4 complex slots
    // left as they were; the large-order level tables in blocks of 4
    // positions.
    static constexpr int kRealFftLastSplit4Order = 19;
    static constexpr int kRealFftRadixTwiddleBlock = 4;
    static constexpr bool kRealFftRadixTableZeroTail = false;
    static constexpr int kRealFftLevelTwiddleBlock = 4;

    // The scaled integer logarithms multiply P(z) by s times the multiplier;
    // the double-precision logarithm evaluates its polynomial by Horner's
    // rule.
    static constexpr bool kLogScaledMultipliesReducedFirst = true;
    static constexpr bool kLogDoubleSplitsPolynomial = false;

    // The split float magnitude takes the interleaved magnitude's Newton
    // step, (g * -0.5) * (r * g - 3).
    static constexpr bool kMagnitudeSplitNegatedStep = true;

    // The large-order complex FFT: leaves of up to 2^17 values by the radix
    // core, deeper ones by a further level; complex order 18 bit-reversed by
    // the index, from 19 by tiles, out of place straight from the source
    // below 23 and from 23 after a copy in 64 MiB chunks.
    static constexpr int kLargeFftLastCoreOrder = 17;
    static constexpr int kLargeFftIndexOrder = 18;
    static constexpr int kLargeFftFirstTiledOrder = 19;
    static constexpr int kLargeFftFirstCopiedOrder = 23;
    static constexpr std::int64_t kLargeFftCopyChunkBytes = std::int64_t{64} << 20;
};

using KernelSetTraits = Sse4Traits;
} // namespace
