// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt). The steps are the shared body; this file gives
// their 4-lane loads and stores.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/RealFftSplitSteps.h"
#include "kernels/sse4/Vec.h"

#include "kernels/vec/VecComplex.h" // over the set's vector layer

#include <smmintrin.h>

#include <cstdint>

namespace
{
using Complex4 = VecComplex;

// Slots k..k+3 in split form, in order.
[[gnu::always_inline]] inline Complex4 loadFront(const float* p, std::int64_t k)
{
    const __m128 low = _mm_loadu_ps(p + 2 * k);
    const __m128 high = _mm_loadu_ps(p + 2 * k + 4);
    return {_mm_shuffle_ps(low, high, 0x88), _mm_shuffle_ps(low, high, 0xDD)};
}

[[gnu::always_inline]] inline void storeFront(float* p, std::int64_t k, Complex4 x)
{
    _mm_storeu_ps(p + 2 * k, _mm_unpacklo_ps(x.re, x.im));
    _mm_storeu_ps(p + 2 * k + 4, _mm_unpackhi_ps(x.re, x.im));
}

// The back partners of the front lanes: slots top, top - 1, top - 2, top - 3.
[[gnu::always_inline]] inline Complex4 loadBack(const float* p, std::int64_t top)
{
    const __m128 low = _mm_loadu_ps(p + 2 * (top - 3));
    const __m128 high = _mm_loadu_ps(p + 2 * (top - 1));
    return {_mm_shuffle_ps(high, low, 0x22), _mm_shuffle_ps(high, low, 0x77)};
}

[[gnu::always_inline]] inline void storeBack(float* p, std::int64_t top, Complex4 x)
{
    const __m128 upper = _mm_unpacklo_ps(x.re, x.im); // slots top, top - 1
    const __m128 lower = _mm_unpackhi_ps(x.re, x.im); // slots top - 2, top - 3
    _mm_storeu_ps(p + 2 * (top - 1), _mm_shuffle_ps(upper, upper, 0x4E));
    _mm_storeu_ps(p + 2 * (top - 3), _mm_shuffle_ps(lower, lower, 0x4E));
}

// The 4 table pairs of one step, in the front lanes' order.
[[gnu::always_inline]] inline Complex4 loadTablePairs(const float* table)
{
    const __m128 low = _mm_load_ps(table);
    const __m128 high = _mm_load_ps(table + 4);
    return {_mm_shuffle_ps(low, high, 0x22), _mm_shuffle_ps(low, high, 0x77)};
}
} // namespace

#include "kernels/shared/RealFftSplitSteps.inc"
