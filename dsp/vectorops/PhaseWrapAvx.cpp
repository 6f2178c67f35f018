// Built with -mavx: only functions of internal linkage besides the declared
// one, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "dsp/vectorops/KernelLevelOps.h"
#include "dsp/vectorops/PhaseWrapConstants.h"

#include <immintrin.h>

#include <cstdint>

namespace
{
// Whether a step of width elements, reading all before writing any, leaves
// the element-by-element results: no element it reads is written by an
// earlier element of the loop.
bool stepIsSafe(const float* dst, const float* src, int width)
{
    const auto d = reinterpret_cast<std::uintptr_t>(dst);
    const auto s = reinterpret_cast<std::uintptr_t>(src);
    return d <= s || d - s >= static_cast<std::uintptr_t>(width) * sizeof(float);
}

__m256 wrapEight(__m256 src)
{
    const __m256 x = _mm256_add_ps(src, _mm256_set1_ps(kWrapPi));
    const __m256 turns = _mm256_floor_ps(_mm256_mul_ps(x, _mm256_set1_ps(-kWrapInvTwoPi)));
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(turns, _mm256_set1_ps(kWrapTwoPi)), x), _mm256_set1_ps(kWrapPi));
}

__m128 wrapFour(__m128 src)
{
    const __m128 x = _mm_add_ps(src, _mm_set1_ps(kWrapPi));
    const __m128 turns = _mm_floor_ps(_mm_mul_ps(x, _mm_set1_ps(-kWrapInvTwoPi)));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(turns, _mm_set1_ps(kWrapTwoPi)), x), _mm_set1_ps(kWrapPi));
}
} // namespace

int wrapPhaseBlocksAvx(float* dst, const float* src, int count)
{
    int i = 0;
    if (stepIsSafe(dst, src, 8))
    {
        for (; count - i >= 8; i += 8)
            _mm256_storeu_ps(dst + i, wrapEight(_mm256_loadu_ps(src + i)));
    }
    if (count - i >= 4 && stepIsSafe(dst, src, 4))
    {
        _mm_storeu_ps(dst + i, wrapFour(_mm_loadu_ps(src + i)));
        i += 4;
    }
    return i;
}
