/*
 * Resamples interleaved float channels by summing, for each output frame, the input samples around
 * its time, weighted by a windowed sinc. allocate prepares the history and the filter table that
 * filterChannel reads, so it must come before any filtering.
 */
#include "dsp/ResampleFloat.h"

#include <cstddef>
#include <cstdint>

namespace
{
constexpr int kArrayAlignment = 8;
}

CResampleFloat::CResampleFloat(int order, int maxFrames, int channels)
    : CResampleBase(order, maxFrames, channels, static_cast<int>(sizeof(float)), kSingleStep)
{
}

CResampleFloat::~CResampleFloat()
{
    release();
}

int CResampleFloat::process(const void* in, void* out, float inRate, float outRate, int channels, int frames)
{
    return streamBlocks<float>(in, out, inRate, outRate, channels, frames,
                               [this](float* dst, int channel, const Block& block, float gain) { filterChannel(dst, channel, block, gain); });
}

int CResampleFloat::allocate()
{
    allocateHistory();
    // Running out of memory shows as std::bad_alloc, not in the return value.
    m_table = allocAlignedFloats(m_tableLength, kArrayAlignment);
    m_deltas = allocAlignedFloats(m_tableLength, kArrayAlignment);
    buildFilterTable(m_tableLength);
    return 0;
}

void CResampleFloat::release()
{
    releaseHistory();
    freeAligned(m_table);
    freeAligned(m_deltas);
    // Cleared so that the destructor's call after an explicit release does not free the tables
    // twice.
    m_table = nullptr;
    m_deltas = nullptr;
}

void CResampleFloat::buildFilterTable(int length)
{
    m_table[0] = m_cutoff;
    for (int i = 1; i < length; ++i)
    {
        m_table[i] = sinc(static_cast<float>(i) / static_cast<float>(m_resolution))
            * kaiserWindow(static_cast<float>(i), static_cast<float>(length));
        m_deltas[i - 1] = m_table[i] - m_table[i - 1];
    }
    m_deltas[length - 1] = 0.0f;
}

// h is a table position in 1/128 entries.
inline float CResampleFloat::coefficient(int h) const
{
    // The upper bits pick the entry, the lower 7 interpolate towards the next: h = 300 is entry 2
    // plus 44/128 of its delta.
    const int i = h >> 7;
    return m_table[i] + m_deltas[i] * (static_cast<float>(h & 0x7F) * (1.0f / 128.0f));
}

// The history must reach a full filter wing before and after every frame position in the block,
// and tapStep must be positive for the loops to end.
void CResampleFloat::filterChannel(float* out, int channel, const Block& block, float gain) const
{
    const float* history = reinterpret_cast<const float*>(m_history) + channel;
    const std::ptrdiff_t stride = m_channels;
    const int tapStep = block.tapStep;
    // The right wing stops one table entry short of the left.
    const int leftEnd = m_tableLength * 128;
    const int rightEnd = leftEnd - 128;
    double t = block.time;
    for (int k = 0; k < block.count; ++k)
    {
        // 15 fractional bits: p is the frame at or before t.
        const auto time = static_cast<std::int64_t>(t * 32768.0);
        const auto p = static_cast<std::ptrdiff_t>(time >> 15);
        const int phase = static_cast<int>(time & 0x7FFF);

        float left = 0.0f;
        std::ptrdiff_t j = p * stride;
        // Walks back in time from frame p. With a tapStep of 32768, a phase of 8192 (a quarter
        // frame) starts at h = 8192, which is entry 64.
        for (int h = (phase * tapStep) >> 15; h < leftEnd; h += tapStep, j -= stride)
            left += coefficient(h) * history[j];

        // The distance from t forward to frame p + 1: a phase of 8192 leaves 24576. At phase 0 the
        // mask gives 0 instead of a whole frame, so one tapStep is added below; without it frame p
        // + 1 would get the centre weight.
        const int rightPhase = static_cast<int>(-time & 0x7FFF);
        int h = (rightPhase * tapStep) >> 15;
        if (rightPhase == 0)
            h += tapStep;
        float right = 0.0f;
        j = (p + 1) * stride;
        for (; h < rightEnd; h += tapStep, j += stride)
            right += coefficient(h) * history[j];

        out[k * stride + channel] = (right + left) * gain;
        t += block.step;
    }
}
