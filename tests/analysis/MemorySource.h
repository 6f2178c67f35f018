#pragma once

#include "analysis/BlockSource.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// Audio held in memory as the analysis reads it: one array per channel. Its
// length may claim more frames than it holds, as a damaged file's header
// does; reading ends where the frames end.
class MemorySource final : public BlockSource
{
public:
    MemorySource(std::vector<std::vector<float>> channels, double sampleRate, std::int64_t claimedFrames = -1)
        : m_channels(std::move(channels)), m_sampleRate(sampleRate),
          m_claimedFrames(claimedFrames >= 0 ? claimedFrames : heldFrames())
    {
    }

    double getSampleRate() const override { return m_sampleRate; }
    int getNumOfChannels() const override { return static_cast<int>(m_channels.size()); }
    std::int64_t getNumOfFrames() const override { return m_claimedFrames; }

    int readBlock(float* const* channels, int numFrames) override
    {
        const auto n = static_cast<int>(std::min<std::int64_t>(numFrames, heldFrames() - m_position));
        for (std::size_t ch = 0; ch < m_channels.size(); ++ch)
            std::copy_n(m_channels[ch].begin() + m_position, n, channels[ch]);
        m_position += n;
        return n;
    }

private:
    std::int64_t heldFrames() const { return m_channels.empty() ? 0 : static_cast<std::int64_t>(m_channels[0].size()); }

    std::vector<std::vector<float>> m_channels;
    double m_sampleRate;
    std::int64_t m_claimedFrames;
    std::int64_t m_position = 0;
};
