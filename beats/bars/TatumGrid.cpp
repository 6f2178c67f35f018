/*
 * Finds the smallest common spacing of a run of onsets and lays out a regular grid of it.
 * findTatum first takes the range of the usable intervals, then counts them in a histogram over
 * that range, and moves from the fullest bin to finer divisions. Its result goes into
 * makeTatumGrid, which divides by it, so the 0 that stands for no usable interval has to be caught
 * in between.
 */
#include "beats/bars/TatumGrid.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kLargestSubMultiple = 16;
} // namespace

float findTatum(const int* piPositions, int iFirst, int iLast, int iNumOfOnsets, int iSampleRate)
{
    std::vector<int> bins;
    return findTatum(piPositions, iFirst, iLast, iNumOfOnsets, iSampleRate, bins);
}

float findTatum(const int* piPositions, int iFirst, int iLast, int iNumOfOnsets, int iSampleRate,
                std::vector<int>& bins)
{
    const double rate = iSampleRate;
    const long long shortest = static_cast<long long>(0.01 * rate);
    const long long longest = static_cast<long long>(1000.0 * rate);

    auto isKept = [&](long long v) { return v >= shortest && v <= longest; };
    long long a = 0;
    long long b = 0;
    bool any = false;
    // iLast is the end of the last interval, not the start of another; the second condition keeps
    // k + 1 inside the array.
    for (int k = iFirst; k < iLast && k + 1 < iNumOfOnsets; ++k)
    {
        const long long v = static_cast<long long>(piPositions[k + 1]) - piPositions[k];
        if (!isKept(v))
            continue;
        a = any ? std::min(a, v) : v;
        b = any ? std::max(b, v) : v;
        any = true;
    }
    if (!any)
        return 0.0f;

    // One bin per millisecond of the interval range.
    const int d = static_cast<int>(static_cast<double>(b - a) / (0.001 * rate) + 0.99);
    // This stands when d is 0, where the intervals are practically equal. Otherwise range is above
    // 0 and can be divided by.
    float tatum = static_cast<float>(b);
    if (d > 0)
    {
        const double range = static_cast<double>(b - a);
        const auto numOfBins = static_cast<std::size_t>(d) + 1;
        if (bins.capacity() < numOfBins)
            bins.reserve(std::max(numOfBins, 2 * bins.capacity()));
        bins.assign(numOfBins, 0);
        std::vector<int>& count = bins;
        int fullest = 0;
        int highest = 0;
        for (int k = iFirst; k < iLast && k + 1 < iNumOfOnsets; ++k)
        {
            const long long v = static_cast<long long>(piPositions[k + 1]) - piPositions[k];
            if (!isKept(v))
                continue;
            // The shortest interval lands in bin 0 and the longest in bin d, hence the d + 1 bins.
            const int bin = static_cast<int>(static_cast<double>(v - a) * d / range);
            if (++count[bin] > highest)
            {
                highest = count[bin];
                fullest = bin;
            }
        }
        const double r = fullest * range / d + a;

        // Looks for a well-filled bin near r / m for m = 2..16: the tatum
        // moves to the finest sub-multiple the onsets support. v takes the
        // count of the centre bin, not of the bin that passed.
        double t = r;
        const int third = highest / 3;
        // At 1000 Hz, six intervals of 500 and three of 250 samples give r = 500 and a threshold
        // of 2. For m = 2 the centre is bin 0, whose 3 entries pass, so t becomes 250.
        for (int m = 2; m <= kLargestSubMultiple; ++m)
        {
            const int centre = static_cast<int>((r / m - a) * d / range + 0.5);
            // r / m keeps falling as m grows, so no later m can come back into the range.
            if (centre < 0)
                break;
            int v = 0;
            for (int k = std::max(0, centre - 2); k <= std::min(d, centre + 2); ++k)
            {
                if (count[k] >= third && count[k] >= v)
                {
                    v = count[centre];
                    t = k * range / d + a;
                }
            }
        }
        tatum = static_cast<float>(t);
    }

    // At 44100 Hz the limit is 1378.125 samples; a tatum of 22050 reaches it after four halvings.
    const float longestTatum = static_cast<float>(iSampleRate) / 32.0f;
    while (tatum > longestTatum)
        tatum *= 0.5f;
    return tatum;
}

TatumGrid makeTatumGrid(float fTatum, int iSpan, int iSampleRate)
{
    const double tatum = fTatum;
    const double rate = iSampleRate;
    TatumGrid grid;
    grid.tatum = fTatum;
    grid.gridSize = static_cast<int>(std::ceil(iSpan / tatum) + 1.0);
    // With 32 pulses per second this gives 24 - 1 = 23, and the maximum below 128 - 1 = 127.
    grid.lagMinimum = static_cast<int>(0.75 * rate / tatum + 0.5) - 1;
    grid.lagMaximum = static_cast<int>(4.0 * rate / tatum + 0.5) - 1;
    return grid;
}
