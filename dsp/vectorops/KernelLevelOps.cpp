#include "dsp/vectorops/KernelLevelOps.h"

#include "dsp/vectorops/GenericVectorOps.h"
#include "dsp/vectorops/PhaseWrapConstants.h"

#include <emmintrin.h>

#include <cstdint>

namespace
{
// floor for every float in SSE2: truncation, minus 1 where that rounded up;
// values of magnitude 2^23 and more are integers already (or infinite, or
// NaN) and pass unchanged, as does the sign of a zero.
__m128 floorSse2(__m128 v)
{
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 magnitude = _mm_andnot_ps(signBit, v);
    const __m128 small = _mm_cmplt_ps(magnitude, _mm_set1_ps(8388608.0f));
    const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    const __m128 roundedUp = _mm_cmpgt_ps(truncated, v);
    const __m128 floored = _mm_sub_ps(truncated, _mm_and_ps(roundedUp, _mm_set1_ps(1.0f)));
    const __m128 signedFloor = _mm_or_ps(floored, _mm_and_ps(v, signBit));
    return _mm_or_ps(_mm_and_ps(small, signedFloor), _mm_andnot_ps(small, v));
}

__m128 wrapFour(__m128 src)
{
    const __m128 x = _mm_add_ps(src, _mm_set1_ps(kWrapPi));
    const __m128 turns = floorSse2(_mm_mul_ps(x, _mm_set1_ps(-kWrapInvTwoPi)));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(turns, _mm_set1_ps(kWrapTwoPi)), x), _mm_set1_ps(kWrapPi));
}

// Whether a step of four, reading all before writing any, leaves the
// element-by-element results (see wrapPhaseBlocksAvx).
bool fourStepIsSafe(const float* dst, const float* src)
{
    const auto d = reinterpret_cast<std::uintptr_t>(dst);
    const auto s = reinterpret_cast<std::uintptr_t>(src);
    return d <= s || d - s >= 4 * sizeof(float);
}

// Two pairs (re, im) of a and b from float index k: re += ar br - ai bi,
// im += ai br + ar bi, each product and sum in the portable order.
void accumulateTwoPairs(float* dst, const float* a, const float* b, int k)
{
    const __m128 va = _mm_loadu_ps(a + k);
    const __m128 vb = _mm_loadu_ps(b + k);
    const __m128 bRe = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 bIm = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(3, 3, 1, 1));
    const __m128 aSwapped = _mm_shuffle_ps(va, va, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 first = _mm_mul_ps(va, bRe);        // ar br, ai br
    const __m128 second = _mm_mul_ps(aSwapped, bIm); // ai bi, ar bi
    const __m128 differences = _mm_sub_ps(first, second);
    const __m128 sums = _mm_add_ps(first, second);
    // (d0, d2, s1, s3), then (d0, s1, d2, s3).
    const __m128 gathered = _mm_shuffle_ps(differences, sums, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128 products = _mm_shuffle_ps(gathered, gathered, _MM_SHUFFLE(3, 1, 2, 0));
    _mm_storeu_ps(dst + k, _mm_add_ps(_mm_loadu_ps(dst + k), products));
}

void accumulatePair(float* dst, const float* a, const float* b, int k)
{
    const float ar = a[k];
    const float ai = a[k + 1];
    const float br = b[k];
    const float bi = b[k + 1];
    dst[k] += ar * br - ai * bi;
    dst[k + 1] += ai * br + ar * bi;
}
} // namespace

int multiplyAccumulateSpectrumSse(float* dst, const float* a, const float* b, int pairCount)
{
    if (pairCount < 1)
        return 0;
    dst[0] += a[0] * b[0];
    dst[1] += a[1] * b[1];
    if (pairCount < 2)
        return 0;
    accumulatePair(dst, a, b, 2);
    int k = 2;
    for (; pairCount - k >= 2; k += 2)
        accumulateTwoPairs(dst, a, b, 2 * k);
    if (k < pairCount)
        accumulatePair(dst, a, b, 2 * k);
    return 0;
}

int wrapPhaseSse(float* dst, const float* src, int count)
{
    int i = 0;
    if (fourStepIsSafe(dst, src))
    {
        for (; count - i >= 4; i += 4)
            _mm_storeu_ps(dst + i, wrapFour(_mm_loadu_ps(src + i)));
    }
    return genericOps::wrapPhase(dst + i, src + i, count - i);
}

int wrapPhaseAvx(float* dst, const float* src, int count)
{
    const int done = wrapPhaseBlocksAvx(dst, src, count);
    return genericOps::wrapPhase(dst + done, src + done, count - done);
}
