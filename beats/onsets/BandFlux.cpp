#include "beats/onsets/BandFlux.h"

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

// The rises of bins [first, end), each over its bin and both neighbours, in
// groups of a fixed size that the compiler vectorises; the rest one by one.
// Out of line, so that the arrays' promise not to overlap survives.
[[gnu::noinline]] void computeInnerRises(const float* __restrict twoBack, const float* __restrict previous,
                                         const float* __restrict current, float* __restrict rising, int first, int end)
{
    constexpr int kGroup = 8;
    const auto riseAt = [&](int j) {
        rising[j] =
            riseOverNeighbourhood(previous, current, j, std::max(std::max(twoBack[j], twoBack[j - 1]), twoBack[j + 1]));
    };
    int j = first;
    for (; j + kGroup <= end; j += kGroup)
        for (int k = 0; k < kGroup; ++k)
            riseAt(j + k);
    for (; j < end; ++j)
        riseAt(j);
}

} // namespace

float computeBandFlux(const float* pfTwoBack, const float* pfPrevious, const float* pfCurrent, float* pfRising,
                      int iFirstBin, int iLastBin)
{
    if (iLastBin < iFirstBin)
        return 0.0f;
    const int last = std::max(iLastBin, iFirstBin + 1);
    // The band's first and last bins have a neighbour on one side only; the
    // bins between them need no test of their place.
    pfRising[iFirstBin] = riseOverNeighbourhood(pfPrevious, pfCurrent, iFirstBin,
                                                std::max(pfTwoBack[iFirstBin], pfTwoBack[iFirstBin + 1]));
    computeInnerRises(pfTwoBack, pfPrevious, pfCurrent, pfRising, iFirstBin + 1, last);
    pfRising[last] =
        riseOverNeighbourhood(pfPrevious, pfCurrent, last, std::max(pfTwoBack[last], pfTwoBack[last - 1]));
    // The rises that are not 0 move to the front, in order, without a branch
    // the data would mispredict. A rise is never negative, so a 0 leaves the
    // sum as it is: only the bins that rise, about one in five, are summed,
    // which shortens the chain of dependent additions that bounded the loop.
    int count = 0;
    for (int j = iFirstBin; j <= last; ++j)
    {
        const float r = pfRising[j];
        pfRising[count] = r;
        count += r != 0.0f ? 1 : 0;
    }
    float flux = 0.0f;
    for (int k = 0; k < count; ++k)
        flux += pfRising[k];
    return flux;
}
