#include "dsp/base/NumericHelpers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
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
// The magnitude's bits of a float: its order is that of the magnitude for
// every value that is not NaN, and from kInfinityBits on the value is not
// finite.
constexpr std::int32_t kInfinityBits = 0x7F800000;
inline std::int32_t magnitudeBits(float x)
{
    return std::bit_cast<std::int32_t>(x) & 0x7FFFFFFF;
}

// How many samples hold a magnitude's bits in (low, high]. Shifted by
// 2^31 - (low + 1), wrapping, the bits in the range become the signed values
// from INT32_MIN to INT32_MIN + high - low - 1 and all others lie above, so
// one signed comparison per sample counts the samples outside. The samples
// go in groups of eight, each lane of a group counted apart, which the
// compiler turns into two vectors of the baseline's four lanes whose counts
// stay in registers; the rest one by one.
std::int64_t countBitsWithin(const float* const* channels, int numOfChannels, int numOfFrames, std::int32_t low,
                             std::int32_t high)
{
    // An empty range would wrap the shifted bits.
    if (high <= low)
        return 0;
    constexpr int kGroup = 8;
    constexpr std::uint32_t kSignBit = 0x80000000u;
    const std::uint32_t shift = kSignBit - static_cast<std::uint32_t>(low) - 1u;
    const auto lastInside =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low) - 1u + kSignBit);
    const auto outside = [shift, lastInside](float x) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitudeBits(x)) + shift) > lastInside ? 1 : 0;
    };
    std::int64_t count = 0;
    for (int ch = 0; ch < numOfChannels; ++ch)
    {
        const float* samples = channels[ch];
        // A lane counts at most 2^31 / kGroup samples of a channel.
        std::int32_t lanes[kGroup] = {};
        int i = 0;
        for (; i + kGroup <= numOfFrames; i += kGroup)
            for (int k = 0; k < kGroup; ++k)
                lanes[k] += outside(samples[i + k]);
        count += i;
        for (; i < numOfFrames; ++i)
            count += 1 - outside(samples[i]);
        for (const std::int32_t lane : lanes)
            count -= lane;
    }
    return count;
}
} // namespace

std::int64_t countNonFinite(const float* const* channels, int numOfChannels, int numOfFrames)
{
    // NaN's bits lie above the infinity's.
    return countBitsWithin(channels, numOfChannels, numOfFrames, kInfinityBits - 1,
                           std::numeric_limits<std::int32_t>::max());
}

std::int64_t countFiniteAbove(const float* const* channels, int numOfChannels, int numOfFrames, float limit)
{
    // Any finite magnitude lies above a negative limit, none above NaN.
    std::int32_t low = magnitudeBits(limit);
    if (std::isnan(limit))
        low = kInfinityBits - 1;
    else if (limit < 0.0f)
        low = -1;
    return countBitsWithin(channels, numOfChannels, numOfFrames, low, kInfinityBits - 1);
}
