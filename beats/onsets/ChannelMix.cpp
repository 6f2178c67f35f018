#include "beats/onsets/ChannelMix.h"

#include <bit>

namespace
{
// dst[i] = src[i] op by, or dst[i] += src[i] op by, over [0, count), with op
// a division or a multiplication, in groups of a fixed size that the
// compiler vectorises; the rest one by one. Out of line, so that the arrays'
// promise not to overlap survives.
template <bool kAdd, bool kMultiply>
[[gnu::noinline]] void scaleInto(float* __restrict dst, const float* __restrict src, float by, int count)
{
    constexpr int kGroup = 8;
    const auto at = [&](int i) {
        const float x = kMultiply ? src[i] * by : src[i] / by;
        if constexpr (kAdd)
            dst[i] += x;
        else
            dst[i] = x;
    };
    int i = 0;
    for (; i + kGroup <= count; i += kGroup)
        for (int k = 0; k < kGroup; ++k)
            at(i + k);
    for (; i < count; ++i)
        at(i);
}

template <bool kMultiply>
void mix(float* mono, const float* const* channels, int numOfChannels, int offset, int count, float by)
{
    scaleInto<false, kMultiply>(mono, channels[0] + offset, by, count);
    for (int c = 1; c < numOfChannels; ++c)
        scaleInto<true, kMultiply>(mono, channels[c] + offset, by, count);
}
} // namespace

void mixChannels(float* pfMono, const float* const* ppfChannels, int iNumOfChannels, int iOffset, int iCount)
{
    const float channels = static_cast<float>(iNumOfChannels);
    // For a power of two of channels the reciprocal is exact, and a sample
    // times it is the same real number as the sample divided, rounded the
    // same way: the same bits, without the division's cost.
    if (std::has_single_bit(static_cast<unsigned>(iNumOfChannels)))
        mix<true>(pfMono, ppfChannels, iNumOfChannels, iOffset, iCount, 1.0f / channels);
    else
        mix<false>(pfMono, ppfChannels, iNumOfChannels, iOffset, iCount, channels);
}
