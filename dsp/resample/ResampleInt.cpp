/*
 * Resamples 16-bit audio in integer arithmetic, with a windowed-sinc table interpolated between
 * its entries. process hands filterChannel to the base's streamBlocks as the callback that
 * computes one channel of a block from the history. allocate has to run first, as it obtains the
 * history and builds the table and deltas that coefficient reads.
 */
#include "dsp/resample/ResampleInt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr int kArrayAlignment = 8;

std::int16_t* allocSamples(int count)
{
    return static_cast<std::int16_t*>(allocAligned(count * static_cast<int>(sizeof(std::int16_t)), kArrayAlignment));
}

std::int16_t saturate(std::int64_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}
} // namespace

CResampleInt::CResampleInt(int order, int maxFrames, int channels)
    : CResampleBase(order, maxFrames, channels, static_cast<int>(sizeof(std::int16_t)), kDoubleStep)
{
}

CResampleInt::~CResampleInt()
{
    release();
}

int CResampleInt::process(const void* in, void* out, float inRate, float outRate, int channels, int frames)
{
    return streamBlocks<std::int16_t>(in, out, inRate, outRate, channels, frames,
                                      [this](std::int16_t* dst, int channel, const Block& block, float gain) {
                                          filterChannel(dst, channel, block, gain);
                                      });
}

int CResampleInt::allocate()
{
    allocateHistory();
    m_table = allocSamples(m_tableLength);
    m_deltas = allocSamples(m_tableLength);
    buildFilterTable(m_tableLength);
    return 0;
}

void CResampleInt::release()
{
    releaseHistory();
    freeAligned(m_table);
    freeAligned(m_deltas);
    // Cleared because the destructor calls release again after an explicit call.
    m_table = nullptr;
    m_deltas = nullptr;
}

void CResampleInt::buildFilterTable(int length)
{
    // The cast truncates, while the entries below are rounded: a cutoff of 0.95 gives 31128, not
    // 31129.
    m_table[0] = static_cast<std::int16_t>(static_cast<int>(m_cutoff * 32767.0f));
    for (int i = 1; i < length; ++i)
    {
        const float value = kaiserWindow(static_cast<float>(i), static_cast<float>(length)) *
                            (sinc(static_cast<float>(i) / static_cast<float>(m_resolution)) * 32767.0f);
        m_table[i] = static_cast<std::int16_t>(std::lrintf(value));
        // Taken between rounded entries, so an entry plus its delta is exactly the next entry.
        m_deltas[i - 1] = static_cast<std::int16_t>(m_table[i] - m_table[i - 1]);
    }
    m_deltas[length - 1] = 0;
}

// h is a table position in 1/128 entries.
inline int CResampleInt::coefficient(int h) const
{
    const int i = h >> 7;
    // For h = 300, i is 2 and the fraction 44/128; a delta of -10 adds -440 >> 7 = -4, as the
    // shift rounds down.
    return m_table[i] + ((m_deltas[i] * (h & 0x7F)) >> 7);
}

void CResampleInt::filterChannel(std::int16_t* out, int channel, const Block& block, float gain) const
{
    const std::int16_t* history = reinterpret_cast<const std::int16_t*>(m_history) + channel;
    const std::ptrdiff_t stride = m_channels;
    const int tapStep = block.tapStep;
    const int leftEnd = m_tableLength * 128;
    const int rightEnd = leftEnd - 128;
    const auto scale = static_cast<std::int64_t>(gain * 32768.0f);
    double t = block.time;
    for (int k = 0; k < block.count; ++k)
    {
        // 15 fractional bits: t = 10.25 gives time 335872, p = 10 and phase 8192, and below a
        // rightPhase of 24576, the remaining 0.75 to frame 11.
        const auto time = static_cast<std::int64_t>(t * 32768.0);
        const auto p = static_cast<std::ptrdiff_t>(time >> 15);
        const int phase = static_cast<int>(time & 0x7FFF);

        // 64-bit sums: a filter stretched for a large down-sampling ratio has
        // enough taps to overflow 32 bits on loud input.
        std::int64_t left = 0;
        std::ptrdiff_t j = p * stride;
        for (int h = (phase * tapStep) >> 15; h < leftEnd; h += tapStep, j -= stride)
            left += (coefficient(h) * history[j]) >> 8;

        const int rightPhase = static_cast<int>(-time & 0x7FFF);
        int h = (rightPhase * tapStep) >> 15;
        // The output lies on frame p, so frame p + 1 is a whole step away; without this it would
        // get the centre coefficient that frame p already has.
        if (rightPhase == 0)
            h += tapStep;
        std::int64_t right = 0;
        j = (p + 1) * stride;
        for (; h < rightEnd; h += tapStep, j += stride)
            right += (coefficient(h) * history[j]) >> 8;

        // The >> 8 per product and this >> 7 together remove the table's 15 bits, and the last
        // shift those of scale. Coefficient 32767 on sample 1000 gives 127996, then 999, and 999
        // again at gain 1.
        out[k * stride + channel] = saturate((((left + right) >> 7) * scale) >> 15);
        // Stepping the double rather than the truncated time keeps the cut-off fraction from
        // adding up over the block.
        t += block.step;
    }
}
