/*
 * Checks mixChannels against a plain reference, dividedMix, that scales each sample by the channel
 * count before adding it. Random channels salted with special float values go through both, and
 * the two outputs must agree in every bit. Agreement therefore covers the order of divisions and
 * additions, not just the rounded sum.
 */
#include "beats/onsets/ChannelMix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace channelMixTest
{
namespace
{
// The mix channel by channel, each sample divided as it is added.
std::vector<float> dividedMix(const std::vector<std::vector<float>>& channels, int offset, int count)
{
    std::vector<float> mono(count);
    const float n = static_cast<float>(channels.size());
    // Channel 0 is assigned, not added to the zeroed buffer: 0.0f + -0.0f is +0.0f, so adding
    // would lose the sign of a negative zero.
    for (int i = 0; i < count; ++i)
        mono[i] = channels[0][offset + i] / n;
    // The order of operations shows in the result. Two channels at the largest float give max / 2
    // + max / 2 = max, while adding first would overflow to infinity.
    for (std::size_t c = 1; c < channels.size(); ++c)
        for (int i = 0; i < count; ++i)
            mono[i] += channels[c][offset + i] / n;
    return mono;
}
} // namespace

TEST(ChannelMix, EqualsTheDividedMixBitForBitForEveryChannelCount)
{
    // Ordinary samples among subnormal, huge, infinite and NaN ones, in
    // lengths with and without a rest after the groups.
    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::denorm_min(),
                              -3.0f * std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 rng(9);
    // The range is inclusive, 0 to 27 for nine specials, so 9 draws in 28 pick a special and the
    // others an ordinary sample.
    std::uniform_int_distribution<int> pick(0, 3 * static_cast<int>(std::size(specials)));
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (int numOfChannels : {1, 2, 3, 4, 5, 6, 8})
    {
        for (int count : {1, 7, 8, 29, 1024})
        {
            // The offset applies to the input only: output frame 0 comes from input frame 3.
            const int offset = 3;
            std::vector<std::vector<float>> channels(numOfChannels, std::vector<float>(offset + count));
            for (auto& channel : channels)
                for (float& x : channel)
                {
                    const int k = pick(rng);
                    x = k < static_cast<int>(std::size(specials)) ? specials[k] : sample(rng);
                }
            std::vector<const float*> pointers;
            for (const auto& channel : channels)
                pointers.push_back(channel.data());
            std::vector<float> mono(count);
            mixChannels(mono.data(), pointers.data(), numOfChannels, offset, count);
            const std::vector<float> expected = dividedMix(channels, offset, count);
            // Bits are compared because float equality would reject matching NaNs and accept -0.0f
            // for 0.0f.
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(mono[i]), std::bit_cast<std::uint32_t>(expected[i]))
                    << numOfChannels << " channels, " << count << " frames, frame " << i;
        }
    }
}
} // namespace channelMixTest
