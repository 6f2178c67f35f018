/*
 * Groups the tempi into bins, takes the fullest one and averages the original tempi around it, so
 * outliers such as half or double tempi do not pull the result. The class method only grows the
 * scratch and then delegates to the free function.
 */
#include "beats/tempo/TempoHistogram.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
// A bin index from a bin coordinate; far-off and NaN tempi saturate instead
// of overflowing.
std::int64_t toBin(float x)
{
    constexpr float kLimit = 9.0e18f;
    // Negated so that NaN, which fails every comparison, also lands in bin 0.
    if (!(x > 0.0f))
        return 0;
    return x >= kLimit ? static_cast<std::int64_t>(kLimit) : static_cast<std::int64_t>(x);
}
} // namespace

float findAverageTempo(const BeatMark* pMarks, int iNumOfMarks, float fBinWidth, std::int64_t* piBins)
{
    if (iNumOfMarks <= 0)
        return 0.0f;
    float low = 500.0f;
    float high = 0.0f;
    for (int k = 0; k < iNumOfMarks; ++k)
    {
        low = std::min(low, pMarks[k].tempo);
        high = std::max(high, pMarks[k].tempo);
    }

    // The first fullest bin: bins sorted, the first longest run wins.
    for (int k = 0; k < iNumOfMarks; ++k)
        piBins[k] = toBin((pMarks[k].tempo - low) / fBinWidth + 0.5f);
    // Sorting makes equal bins adjacent, so counting needs no table sized by the tempo range; the
    // marks keep their order.
    std::sort(piBins, piBins + iNumOfMarks);
    std::int64_t fullest = piBins[0];
    int most = 0;
    for (int k = 0; k < iNumOfMarks;)
    {
        int end = k + 1;
        while (end < iNumOfMarks && piBins[end] == piBins[k])
            ++end;
        // Strictly greater, so on a tie the lower bin stays.
        if (end - k > most)
        {
            most = end - k;
            fullest = piBins[k];
        }
        k = end;
    }

    // With width 10 and tempi 118, 121, 124, 180 the bins are 0, 0, 1, 6; the range 113 to 133
    // then averages 121.
    const float centre = low + fBinWidth * static_cast<float>(fullest);
    const float from = centre - 0.5f * fBinWidth;
    const float to = centre + 1.5f * fBinWidth;
    double sum = 0.0;
    int count = 0;
    for (int k = 0; k < iNumOfMarks; ++k)
    {
        const float t = pMarks[k].tempo;
        if (t >= from && t <= to)
        {
            sum += t;
            ++count;
        }
    }
    // Nothing is counted when, say, every tempo is NaN.
    return count == 0 ? 0.0f : static_cast<float>(sum / count);
}

float AverageTempo::find(const BeatMark* pMarks, int iNumOfMarks)
{
    try
    {
        if (m_bins.size() < static_cast<std::size_t>(iNumOfMarks))
            m_bins.resize(static_cast<std::size_t>(iNumOfMarks));
    }
    catch (const std::bad_alloc&)
    {
        return 0.0f;
    }
    return findAverageTempo(pMarks, iNumOfMarks, m_binWidth, m_bins.data());
}
