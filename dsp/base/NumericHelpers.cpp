#include "dsp/base/NumericHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

int nextPowerOfTwo(int n)
{
    if (n <= 1)
        return 1;
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(n)));
}

void linspace(float* out, int n, float a, float b, bool endpoint)
{
    if (n <= 0)
        return;
    const int intervals = endpoint ? n - 1 : n;
    const float step = intervals > 0 ? (b - a) / static_cast<float>(intervals) : 0.0f;
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<float>(i) * step + a;
}

void linspaceInt(int* out, int n, int start, int end, bool endpoint)
{
    if (n <= 0)
        return;
    const int intervals = endpoint ? n - 1 : n;
    const int step = intervals > 0 ? (end - start) / intervals : 0;
    for (int i = 0; i < n; ++i)
        out[i] = start + i * step;
}

void findMinimum(const float* x, int n, float& minimum, int& index)
{
    if (n <= 0)
    {
        minimum = 0.0f;
        index = -1;
        return;
    }
    minimum = x[0];
    index = 0;
    for (int i = 1; i < n; ++i)
    {
        if (x[i] < minimum)
        {
            minimum = x[i];
            index = i;
        }
    }
}

void sortDescendingWithIndex(float* values, int* indices, int n, int order)
{
    for (int i = 0; i < n; ++i)
    {
        for (int j = i + 1; j < n; ++j)
        {
            const bool swap = order == 1 ? values[i] < values[j] : values[i] > values[j];
            if (swap)
            {
                std::swap(values[i], values[j]);
                std::swap(indices[i], indices[j]);
            }
        }
    }
}

namespace
{
template <typename Predicate>
std::int64_t countSamples(const float* const* channels, int numOfChannels, int numOfFrames, Predicate predicate)
{
    std::int64_t count = 0;
    for (int ch = 0; ch < numOfChannels; ++ch)
        count += std::count_if(channels[ch], channels[ch] + std::max(numOfFrames, 0), predicate);
    return count;
}
} // namespace

std::int64_t countNonFinite(const float* const* channels, int numOfChannels, int numOfFrames)
{
    return countSamples(channels, numOfChannels, numOfFrames, [](float x) { return !std::isfinite(x); });
}

std::int64_t countFiniteAbove(const float* const* channels, int numOfChannels, int numOfFrames, float limit)
{
    return countSamples(channels, numOfChannels, numOfFrames,
                        [limit](float x) { return std::isfinite(x) && std::fabs(x) > limit; });
}
