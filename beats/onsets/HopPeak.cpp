#include "beats/onsets/HopPeak.h"

#include <emmintrin.h>

#include <bit>
#include <cmath>

namespace
{
// |x| of four samples: the sign bits cleared.
inline __m128 magnitudes(const float* p)
{
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(p));
}
} // namespace

// Two passes instead of one that keeps the index as it goes, whose branch
// the data would mispredict: the largest magnitude first, four lanes at a
// time, then the first sample that equals it. _mm_max_ps(a, peak) keeps
// peak unless a is larger, so a NaN never enters, as in a comparison of each
// sample with the peak so far; the maxima of the lanes are then exact in any
// order.
HopPeak findHopPeak(const float* pfSamples, int iCount)
{
    __m128 lanes = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= iCount; i += 4)
        lanes = _mm_max_ps(magnitudes(pfSamples + i), lanes);
    alignas(16) float lane[4];
    _mm_store_ps(lane, lanes);
    float peak = 0.0f;
    for (const float m : lane)
        peak = m > peak ? m : peak;
    for (; i < iCount; ++i)
    {
        const float a = std::fabs(pfSamples[i]);
        peak = a > peak ? a : peak;
    }
    if (peak == 0.0f)
        return {peak, 0};

    const __m128 target = _mm_set1_ps(peak);
    i = 0;
    for (; i + 4 <= iCount; i += 4)
    {
        const int equal = _mm_movemask_ps(_mm_cmpeq_ps(magnitudes(pfSamples + i), target));
        if (equal != 0)
            return {peak, i + std::countr_zero(static_cast<unsigned>(equal))};
    }
    while (std::fabs(pfSamples[i]) != peak)
        ++i;
    return {peak, i};
}
