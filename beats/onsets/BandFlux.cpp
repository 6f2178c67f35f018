#include "beats/onsets/BandFlux.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace
{
// A bin's rise over neighbourhood, selected through a mask rather than a
// branch, which the data would mispredict: the bits of 0 are all clear.
inline float riseOverNeighbourhood(const float* previous, const float* current, int j, float neighbourhood)
{
    const float difference = std::max(previous[j], current[j]) - neighbourhood;
    const std::uint32_t mask = neighbourhood < std::min(previous[j], current[j]) ? ~0u : 0u;
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(difference) & mask);
}

inline float innerRise(const float* twoBack, const float* previous, const float* current, int j)
{
    return riseOverNeighbourhood(previous, current, j, std::max(std::max(twoBack[j], twoBack[j - 1]), twoBack[j + 1]));
}

// innerRise of the four bins from j. _mm_max_ps(a, b) is a > b ? a : b and
// _mm_min_ps(a, b) is a < b ? a : b, so std::max(a, b) is _mm_max_ps(b, a)
// and std::min(a, b) is _mm_min_ps(b, a), NaN included.
inline __m128 innerRises(const float* twoBack, const float* previous, const float* current, int j)
{
    const __m128 centre = _mm_loadu_ps(twoBack + j);
    const __m128 neighbourhood =
        _mm_max_ps(_mm_loadu_ps(twoBack + j + 1), _mm_max_ps(_mm_loadu_ps(twoBack + j - 1), centre));
    const __m128 p = _mm_loadu_ps(previous + j);
    const __m128 c = _mm_loadu_ps(current + j);
    const __m128 difference = _mm_sub_ps(_mm_max_ps(c, p), neighbourhood);
    return _mm_and_ps(difference, _mm_cmplt_ps(neighbourhood, _mm_min_ps(c, p)));
}

// Stores the rises of the four bins from j at dst; bit k of the answer
// tells whether the rise of bin j + k is not 0.
inline unsigned storeInnerRises(const float* twoBack, const float* previous, const float* current, int j, float* dst,
                                __m128i& notZero)
{
    const __m128 r = innerRises(twoBack, previous, current, j);
    _mm_storeu_ps(dst, r);
    notZero = _mm_castps_si128(_mm_cmpneq_ps(r, _mm_setzero_ps()));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(notZero)));
}

// Adds the rise of the lowest set bit of pending to flux and clears the
// bit; with no bit left, countr_zero is kStretch and the rise there 0.
constexpr int kStretch = 64;
inline void addNext(float& flux, std::uint64_t& pending, const float* rises)
{
    flux += rises[std::countr_zero(pending)];
    pending &= pending - 1;
}

// The sum of the rises of the inner bins [first, end) that are not 0, added
// in bin order to flux. A rise is 0 or positive and so is the sum, so adding
// 0 keeps its bits: only the bins that rise, about one in five, are added,
// which keeps the chain of dependent additions short. The rises of a stretch
// of 64 bins are stored with a word that tells which of them are not 0, and
// they are added while the next stretch's rises are computed, four per 16
// bins, the 0 behind the stretch once the word is spent: the next rises do
// not wait for a branch that leaves the word. A word with more rises adds
// the rest before the next.
float addInnerRises(const float* twoBack, const float* previous, const float* current, int first, int end, float flux)
{
    // Two stretches of rises, each with a 0 behind it.
    alignas(16) float stretches[2][kStretch + 4] = {};
    std::uint64_t pending = 0;
    const float* pendingRises = stretches[1];
    for (int start = first, which = 0; start < end; start += kStretch, which ^= 1)
    {
        float* rises = stretches[which];
        const int n = std::min(kStretch, end - start);
        std::uint64_t notZero = 0;
        int k = 0;
        // Sixteen bins give sixteen bits through one byte mask.
        for (; k + 16 <= n; k += 16)
        {
            __m128i a, b, c, d;
            storeInnerRises(twoBack, previous, current, start + k, rises + k, a);
            storeInnerRises(twoBack, previous, current, start + k + 4, rises + k + 4, b);
            storeInnerRises(twoBack, previous, current, start + k + 8, rises + k + 8, c);
            storeInnerRises(twoBack, previous, current, start + k + 12, rises + k + 12, d);
            const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
            notZero |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bytes))) << k;
            addNext(flux, pending, pendingRises);
            addNext(flux, pending, pendingRises);
            addNext(flux, pending, pendingRises);
            addNext(flux, pending, pendingRises);
        }
        for (; k + 4 <= n; k += 4)
        {
            __m128i bits;
            notZero |=
                static_cast<std::uint64_t>(storeInnerRises(twoBack, previous, current, start + k, rises + k, bits))
                << k;
        }
        for (; k < n; ++k)
        {
            rises[k] = innerRise(twoBack, previous, current, start + k);
            notZero |= static_cast<std::uint64_t>(rises[k] != 0.0f ? 1 : 0) << k;
        }
        while (pending != 0)
            addNext(flux, pending, pendingRises);
        pending = notZero;
        pendingRises = rises;
    }
    while (pending != 0)
        addNext(flux, pending, pendingRises);
    return flux;
}
} // namespace

float computeBandFlux(const float* pfTwoBack, const float* pfPrevious, const float* pfCurrent, int iFirstBin,
                      int iLastBin)
{
    if (iLastBin < iFirstBin)
        return 0.0f;
    const int last = std::max(iLastBin, iFirstBin + 1);
    // The band's first and last bins have a neighbour on one side only; the
    // bins between them need no test of their place. A rise is 0 or
    // positive, so the sum may start at the first and take the last as it
    // is: 0 + r is r, and a sum plus 0 is the sum.
    const float flux = riseOverNeighbourhood(pfPrevious, pfCurrent, iFirstBin,
                                             std::max(pfTwoBack[iFirstBin], pfTwoBack[iFirstBin + 1]));
    return addInnerRises(pfTwoBack, pfPrevious, pfCurrent, iFirstBin + 1, last, flux) +
           riseOverNeighbourhood(pfPrevious, pfCurrent, last, std::max(pfTwoBack[last], pfTwoBack[last - 1]));
}
