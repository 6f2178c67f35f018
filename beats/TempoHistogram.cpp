/*
 * Estimates a tempo by locating the densest bin and averaging the marks around it. The lowest
 * tempo anchors the bins, and sorting their indices turns counting into measuring runs. Sorting
 * loses which mark an index came from, so the mean is taken from the marks again.
 */
#include "beats/TempoHistogram.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kBinWidth = 10.0f;

// A bin index from a bin coordinate; far-off and NaN tempi saturate instead
// of overflowing.
std::int64_t toBin(float x)
{
    constexpr float kLimit = 9.0e18f;
    // Negated so that NaN, which fails the comparison, lands in bin 0.
    if (!(x > 0.0f))
        return 0;
    return x >= kLimit ? static_cast<std::int64_t>(kLimit) : static_cast<std::int64_t>(x);
}
} // namespace

float findAverageTempo(const BeatMark* pMarks, int iNumOfMarks, std::int64_t* piBins)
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
        piBins[k] = toBin((pMarks[k].tempo - low) / kBinWidth + 0.5f);
    std::sort(piBins, piBins + iNumOfMarks);
    std::int64_t fullest = piBins[0];
    int most = 0;
    for (int k = 0; k < iNumOfMarks;)
    {
        int end = k + 1;
        while (end < iNumOfMarks && piBins[end] == piBins[k])
            ++end;
        if (end - k > most)
        {
            most = end - k;
            fullest = piBins[k];
        }
        k = end;
    }

    // Tempi 100, 104, 108 and 118 give bins 0, 0, 1 and 2; the centre is 100, and 95 to 115
    // averages to 104.
    const float centre = low + kBinWidth * static_cast<float>(fullest);
    const float from = centre - 5.0f;
    const float to = centre + 15.0f;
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
    // NaN tempi fail the range test, so a row of only those leaves count at 0.
    return count == 0 ? 0.0f : static_cast<float>(sum / count);
}
