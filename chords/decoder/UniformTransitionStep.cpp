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

// The first three sources in the order of weighted descending, ties by
// index: top[0] the first index of the largest, and so on.
void findTopThree(const float* weighted, int n, int top[3])
{
    float value[3] = {weighted[0], -1.0f, -1.0f};
    top[0] = 0;
    top[1] = -1;
    top[2] = -1;
    for (int l = 1; l < n; ++l)
    {
        const float w = weighted[l];
        int place = 3;
        while (place > 0 && (top[place - 1] < 0 || w > value[place - 1]))
            --place;
        for (int j = 2; j > place; --j)
        {
            top[j] = top[j - 1];
            value[j] = value[j - 1];
        }
        if (place < 3)
        {
            top[place] = l;
            value[place] = w;
        }
    }
}

// One target against every source in order: the full search, for the
// targets the shortcut below cannot settle.
void stepOneTarget(const float* previous, const float* emission, int n, int k, float stay, float move, float* current,
                   std::int32_t* back)
{
    float best = (k == 0 ? stay : move) * previous[0] * emission[k];
    std::int32_t from = 0;
    for (int l = 1; l < n; ++l)
    {
        const float p = (l == k ? stay : move) * previous[l] * emission[k];
        if (p > best)
        {
            best = p;
            from = l;
        }
    }
    current[k] = best;
    back[k] = from;
}

// The step where every weighted probability and emission is a finite number
// without sign bit, so that no product is NaN and x -> x * emission[k] never
// decreases: the products of the other sources fall in the order of their
// weighted probabilities, and the first two of that order decide nearly
// every target. weighted receives move x previous. False, with nothing
// written, when the values do not allow it.
bool stepByLargestSources(const float* previous, const float* emission, int n, float stay, float move, float* weighted,
                          float* current, std::int32_t* back)
{
    if (n < 3 || !allFiniteNonNegative(&stay, 1) || !allFiniteNonNegative(&move, 1))
        return false;
    for (int l = 0; l < n; ++l)
    {
        weighted[l] = move * previous[l];
        if (!std::isfinite(weighted[l]) || !std::isfinite(stay * previous[l]))
            return false;
    }
    int top[3];
    findTopThree(weighted, n, top);
    for (int k = 0; k < n; ++k)
    {
        const float e = emission[k];
        // The two sources other than k that offer the most.
        const int first = top[0] == k ? top[1] : top[0];
        const int second = top[0] == k || top[1] == k ? top[2] : top[1];
        const float own = stay * previous[k] * e;
        const float offered = weighted[first] * e;
        if (own > offered)
        {
            current[k] = own;
            back[k] = k;
        }
        else if (weighted[second] * e < offered)
        {
            // No other source reaches first's product; k itself may tie it.
            current[k] = offered;
            back[k] = own == offered && k < first ? k : first;
        }
        else
            stepOneTarget(previous, emission, n, k, stay, move, current, back);
    }
    return true;
}
} // namespace

void stepUniformTransitions(const float* previous, const float* emission, int n, float stay, float move,
                            float* weighted, float* current, std::int32_t* back)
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
    if (allFiniteNonNegative(previous, n) && allFiniteNonNegative(emission, n) &&
        stepByLargestSources(previous, emission, n, stay, move, weighted, current, back))
        return;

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
