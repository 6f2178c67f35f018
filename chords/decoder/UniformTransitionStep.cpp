#include "chords/decoder/UniformTransitionStep.h"

#include <cmath>
#include <emmintrin.h>

namespace
{
// Every value a finite number with its sign bit clear, -0 excluded.
bool allFiniteNonNegative(const float* x, int n)
{
    for (int i = 0; i < n; ++i)
        if (!(x[i] >= 0.0f && std::isfinite(x[i])) || std::signbit(x[i]))
            return false;
    return true;
}

// Offers source l, whose weighted probability is weighted, to every target:
// a target takes weighted x emission[k] where that is strictly larger than
// what it holds, so the first source of a tie keeps it. Four targets at a
// time; a comparison with NaN is false in the lanes as in the scalar code.
void offerSource(std::int32_t l, float weighted, const float* emission, int n, float* current, std::int32_t* back)
{
    const __m128 w = _mm_set1_ps(weighted);
    const __m128i source = _mm_set1_epi32(l);
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const __m128 p = _mm_mul_ps(w, _mm_loadu_ps(emission + k));
        const __m128 held = _mm_loadu_ps(current + k);
        const __m128 larger = _mm_cmpgt_ps(p, held);
        _mm_storeu_ps(current + k, _mm_or_ps(_mm_and_ps(larger, p), _mm_andnot_ps(larger, held)));
        const __m128i heldBack = _mm_loadu_si128(reinterpret_cast<const __m128i*>(back + k));
        const __m128i take = _mm_castps_si128(larger);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(back + k),
                         _mm_or_si128(_mm_and_si128(take, source), _mm_andnot_si128(take, heldBack)));
    }
    for (; k < n; ++k)
    {
        const float p = weighted * emission[k];
        if (p > current[k])
        {
            current[k] = p;
            back[k] = l;
        }
    }
}
} // namespace

void stepUniformTransitions(const float* previous, const float* emission, int n, float stay, float move,
                            float* current, std::int32_t* back)
{
    if (n < 1)
        return;
    // Where no state can move (the rows between two beats), each target's
    // only candidate above +0 is itself: every other source offers (0 x
    // previous[l]) x emission[k] = +0, which the first source already gave.
    // That holds for finite values with the sign bit clear; anything else
    // takes the full step below.
    if (stay == 1.0f && move == 0.0f && allFiniteNonNegative(previous, n) && allFiniteNonNegative(emission, n))
    {
        for (int k = 0; k < n; ++k)
        {
            const float p = previous[k] * emission[k];
            current[k] = p;
            back[k] = p > 0.0f ? k : 0;
        }
        return;
    }

    const float first = move * previous[0];
    for (int k = 0; k < n; ++k)
    {
        current[k] = first * emission[k];
        back[k] = 0;
    }
    current[0] = stay * previous[0] * emission[0];
    for (std::int32_t l = 1; l < n; ++l)
    {
        // Source l offers the move weight to every target but itself: its
        // own target is kept aside and offered the stay weight instead.
        const float heldCurrent = current[l];
        const std::int32_t heldBack = back[l];
        offerSource(l, move * previous[l], emission, n, current, back);
        current[l] = heldCurrent;
        back[l] = heldBack;
        const float p = stay * previous[l] * emission[l];
        if (p > current[l])
        {
            current[l] = p;
            back[l] = l;
        }
    }
}
