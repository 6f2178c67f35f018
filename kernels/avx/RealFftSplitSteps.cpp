// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt). The steps are the shared body; this file gives
// their 8-lane loads and stores.

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/RealFftSplitSteps.h"
#include "kernels/avx/Vec.h"

#include "kernels/vec/VecComplex.h" // over the set's vector layer

#include <immintrin.h>

#include <cstdint>

namespace
{
using Complex8 = VecComplex;

// Slots k..k+7 in split form; the lanes hold k + 0, 1, 4, 5, 2, 3, 6, 7.
[[gnu::always_inline]] inline Complex8 loadFront(const float* p, std::int64_t k)
{
    const __m256 low = _mm256_loadu_ps(p + 2 * k);
    const __m256 high = _mm256_loadu_ps(p + 2 * k + 8);
    return {_mm256_shuffle_ps(low, high, 0x88), _mm256_shuffle_ps(low, high, 0xDD)};
}

[[gnu::always_inline]] inline void storeFront(float* p, std::int64_t k, Complex8 x)
{
    _mm256_storeu_ps(p + 2 * k, _mm256_unpacklo_ps(x.re, x.im));
    _mm256_storeu_ps(p + 2 * k + 8, _mm256_unpackhi_ps(x.re, x.im));
}

// The back partners of the front lanes: slots top - 0, 1, 4, 5, 2, 3, 6, 7.
[[gnu::always_inline]] inline Complex8 loadBack(const float* p, std::int64_t top)
{
    const __m256 low = _mm256_loadu_ps(p + 2 * (top - 7));
    const __m256 high = _mm256_loadu_ps(p + 2 * (top - 3));
    const __m256 highSwapped = _mm256_permute2f128_ps(high, high, 1);
    const __m256 lowSwapped = _mm256_permute2f128_ps(low, low, 1);
    return {_mm256_shuffle_ps(highSwapped, lowSwapped, 0x22), _mm256_shuffle_ps(highSwapped, lowSwapped, 0x77)};
}

[[gnu::always_inline]] inline void storeBack(float* p, std::int64_t top, Complex8 x)
{
    const __m256 highSwapped = _mm256_permute_ps(_mm256_unpacklo_ps(x.re, x.im), 0x4E);
    const __m256 lowSwapped = _mm256_permute_ps(_mm256_unpackhi_ps(x.re, x.im), 0x4E);
    _mm256_storeu_ps(p + 2 * (top - 3), _mm256_permute2f128_ps(highSwapped, highSwapped, 1));
    _mm256_storeu_ps(p + 2 * (top - 7), _mm256_permute2f128_ps(lowSwapped, lowSwapped, 1));
}

// The 8 table pairs of one step, in the front lanes' order.
[[gnu::always_inline]] inline Complex8 loadTablePairs(const float* table)
{
    const __m256 low = _mm256_load_ps(table);
    const __m256 high = _mm256_load_ps(table + 8);
    return {_mm256_shuffle_ps(low, high, 0x22), _mm256_shuffle_ps(low, high, 0x77)};
}
} // namespace

#include "kernels/shared/RealFftSplitSteps.inc"
