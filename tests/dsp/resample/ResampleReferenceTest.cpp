/*
 * Compares resampleProcess with a plain one-channel resampler, demanding the same output count and
 * bit-identical floats in each call. ReferenceResampler builds a windowed-sinc table once, then
 * each call appends the input to a history, computes the outputs that fit and moves the kept
 * frames back to the front. Both sides carry state from call to call, so they must see the same
 * blocks and rates in the same order. The tests cover equal blocks, rates that change between
 * calls, and interleaved channels, each of which has its own reference.
 */
#include "ResampleStreams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace
{
// The float resampler written out step by step, one channel, with the plain
// bookkeeping of the stream: the frame counts and every output must be
// exactly these. An output whose right wing would reach past the input
// received waits for the next call. Frame j of the history is
// history[origin + j]; widening the guard moves origin back.
class ReferenceResampler
{
public:
    // The table holds 256 entries per zero crossing for one half of the symmetric filter. Order 16
    // gives 4096 entries, a half width of 17 and a cutoff of 0.9125.
    explicit ReferenceResampler(int order)
        : m_length(order * 256), m_halfWidth(order + 1), m_cutoff(0.9f + static_cast<float>(order) * 0.025f * 0.03125f),
          m_table(static_cast<std::size_t>(m_length)), m_deltas(static_cast<std::size_t>(m_length)),
          m_history(200000, 0.0f)
    {
        // The limit of the sinc at 0, where the formula in the loop would divide by zero.
        m_table[0] = m_cutoff;
        for (int i = 1; i < m_length; ++i)
        {
            const float x = static_cast<float>(i) / 256.0f;
            const float sinc = std::sin(x * kPi * m_cutoff) / (x * kPi);
            // The order of the float operations matters here and below: dividing instead of
            // multiplying by the reciprocal can change the last bit, and the samples are compared
            // exactly.
            const float r = static_cast<float>(i) * (1.0f / static_cast<float>(m_length - 1));
            const float kaiser = besselI0(9.0f * std::sqrt(1.0f - r * r)) * (1.0f / besselI0(9.0f));
            m_table[i] = sinc * kaiser;
            m_deltas[i - 1] = m_table[i] - m_table[i - 1];
        }
        // There is no next entry to interpolate toward, so the last one is held.
        m_deltas[m_length - 1] = 0.0f;
        m_guard = m_readPos = m_centre = 2 * m_halfWidth;
        m_time = m_guard;
    }

    // Returns the outputs this call can complete and keeps the rest of the input for the next one.
    // Positions are frame numbers relative to m_origin, and the steps depend on their order: widen
    // the guard, append, compute, then shift the history.
    std::vector<float> process(const float* in, int frames, float inRate, float outRate)
    {
        const float factor = outRate / inRate;
        // Down-sampling spreads each wing over about 1/factor times as many taps, so the sum is
        // scaled back by factor.
        const float gain = factor < 1.0f ? 0.99f * factor : 0.99f;

        // Frames a wing can reach. For 44100 to 5512 at order 16 this is 17 * 8.0007 + 1, about
        // 137, so the initial guard of 34 grows by 103. The guard never shrinks again.
        const float need = static_cast<float>(m_halfWidth) * std::max(1.0f, 1.0f / factor) + 1.0f;
        if (static_cast<float>(m_guard) <= need)
        {
            const int d = static_cast<int>(need) - m_guard;
            // The origin moves back by the same d, so the shifted positions still name the same
            // samples.
            m_readPos += d;
            m_centre += d;
            m_time += d;
            m_origin -= d;
            m_guard += d;
        }
        std::copy_n(in, frames, &frame(m_readPos + m_fill));
        const int lastReceived = m_readPos + m_fill + frames - 1;
        int nx = m_fill + frames;
        if (m_firstCall)
        {
            // The first call holds back a guard's width of input as look-ahead: 1024 frames with a
            // guard of 137 leave 887 to step through.
            nx -= m_guard;
            m_firstCall = false;
        }
        // From here m_fill is the end position of the received input, no longer a count; it is
        // reduced again after the loop.
        m_fill = m_readPos + m_fill + frames;

        // The filter step per input frame, in 1/128 of a table entry. A full zero crossing is 256
        // * 128 = 32768, the limit reached at factor 1 and above.
        const int tapStep = static_cast<int>(std::min(factor * 256.0f, 256.0f) * 128.0f + 0.5f);
        std::vector<float> out;
        double t = m_time;
        // Output k is due while its input position lies before nx, compared in rounded hundredths.
        // In the example above, k = 110 gives 88008, below 88700, and k = 111 gives 88808, so
        // there are 111 outputs.
        for (int k = 0; factor >= 1.0f ? 100 * k < std::lrintf(static_cast<float>(nx) * factor * 100.0f)
                                       : std::lrintf((1.0f / factor) * static_cast<float>(k) * 100.0f) < nx * 100;
             ++k)
        {
            // Fixed point with 15 fraction bits: 137.25 splits into frame 137 and phase 8192.
            const auto time = static_cast<std::int64_t>(t * 32768.0);
            const int p = static_cast<int>(time >> 15);
            const int phase = static_cast<int>(time & 0x7FFF);
            float left = 0.0f;
            int j = p;
            // Walks back from frame p. Phase and step are at most 32767 and 32768, so their
            // product fits an int.
            for (int h = (phase * tapStep) >> 15; h < m_length * 128; h += tapStep)
                left += coefficient(h) * frame(j--);
            const int phase2 = static_cast<int>((-time) & 0x7FFF);
            int h = (phase2 * tapStep) >> 15;
            // At phase 0 the frame p + 1 is a whole frame away, not at distance 0, so its wing
            // starts one step in; otherwise the centre coefficient would be used twice.
            if (phase2 == 0)
                h += tapStep;
            float right = 0.0f;
            j = p + 1;
            // Ends one table entry earlier than the left wing.
            for (; h < m_length * 128 - 128; h += tapStep)
                right += coefficient(h) * frame(j++);
            // j - 1 is the last frame the right wing used. The sum is dropped and t is not
            // advanced, so this same output comes first in the next call.
            if (j - 1 > lastReceived)
                break;
            out.push_back((right + left) * gain);
            t += static_cast<double>(1.0f / factor);
        }
        m_time = t;

        m_centre += nx;
        m_fill = m_fill - nx - 2 * m_guard;
        m_time -= nx;
        // Whole frames by which the next output is off the guard position. It can be negative when
        // an output was left waiting, and then more history is kept.
        const int shift = static_cast<int>(m_time - m_guard);
        if (shift != 0)
        {
            m_centre += shift;
            m_time -= shift;
        }
        // Ascending order is needed because the ranges overlap and the source lies ahead of the
        // destination.
        for (int j = -m_guard; j <= m_fill + nx + 3 * m_guard - m_centre - 1; ++j)
            frame(j) = frame(j + (m_centre - m_guard));
        m_readPos = 3 * m_guard - m_centre + nx;
        m_centre = m_guard;
        return out;
    }

private:
    static constexpr float kPi = std::numbers::pi_v<float>;

    // Power series of the modified Bessel function. Each term is the previous one times (x/2k)^2,
    // and for x = 0 the first term is 0, so the loop returns 1 at once.
    static float besselI0(float x)
    {
        float sum = 1.0f, term = 1.0f;
        for (int k = 1;; ++k)
        {
            const float a = x * 0.5f / static_cast<float>(k);
            term = term * (a * a);
            sum = sum + term;
            if (static_cast<double>(term) < static_cast<double>(sum) * 1e-21)
                return sum;
        }
    }

    // The upper bits of h pick the entry and the low seven interpolate: h = 300 is entry 2 plus
    // 44/128 of its delta. h must stay below m_length * 128.
    float coefficient(int h) const
    {
        return m_table[h >> 7] + m_deltas[h >> 7] * (static_cast<float>(h & 0x7F) * (1.0f / 128.0f));
    }

    float& frame(int j) { return m_history[static_cast<std::size_t>(m_origin + j)]; }

    int m_length;
    int m_halfWidth;
    float m_cutoff;
    std::vector<float> m_table;
    std::vector<float> m_deltas;
    std::vector<float> m_history;
    // Starts in the middle of the history, which leaves room for negative frame numbers and for
    // the guard to widen.
    int m_origin = 100000;
    int m_guard, m_readPos, m_centre;
    int m_fill = 0;
    bool m_firstCall = true;
    double m_time;
};

struct ReferenceCase
{
    float inRate;
    float outRate;
    int order;
};

class ResampleReference : public testing::TestWithParam<ReferenceCase>
{
};
} // namespace

TEST_P(ResampleReference, EqualCallsGiveTheReferenceCountsAndSamplesBitForBit)
{
    const ReferenceCase c = GetParam();
    constexpr int kBlock = 1024;
    constexpr int kCalls = 300;
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> in(static_cast<std::size_t>(kBlock) * kCalls);
    for (float& v : in)
        v = value(rng);

    ReferenceResampler reference(c.order);
    OwnedResampler<float> resampler(c.order, 16384, 1);
    // Room for 16 outputs per input frame, well above the largest up-sampling ratio used in these
    // tests.
    std::vector<float> out(16 * kBlock);
    for (int call = 0; call < kCalls; ++call)
    {
        const float* block = in.data() + static_cast<std::ptrdiff_t>(call) * kBlock;
        const std::vector<float> expected = reference.process(block, kBlock, c.inRate, c.outRate);
        const int count = resampleProcess(resampler.instance, block, out.data(), c.inRate, c.outRate, 1, kBlock);
        // Stops at the first mismatch, since a differing count would misalign the samples compared
        // below.
        ASSERT_EQ(count, static_cast<int>(expected.size())) << "call " << call;
        for (int k = 0; k < count; ++k)
            ASSERT_EQ(out[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)])
                << "call " << call << ", output " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ResampleReference,
                         testing::Values(ReferenceCase{44100.0f, 5512.0f, 16}, ReferenceCase{48000.0f, 5512.0f, 16},
                                         ReferenceCase{22050.0f, 5512.0f, 16}, ReferenceCase{44100.0f, 44100.0f, 16},
                                         ReferenceCase{5512.0f, 11025.0f, 16}, ReferenceCase{44100.0f, 5512.0f, 3}),
                         [](const testing::TestParamInfo<ReferenceCase>& info) {
                             // Test names must be unique within the suite; the order separates the
                             // two 44100 to 5512 cases.
                             return rateName(info.param.inRate, info.param.outRate) + "order" +
                                    std::to_string(info.param.order);
                         });

// The coefficients of each output phase are kept per filter step: a stream
// whose rate changes from call to call must read those of the current step.
TEST(ResampleReference, ARateChangingBetweenCallsGivesTheReferenceSamplesBitForBit)
{
    constexpr int kBlock = 1024;
    constexpr float kInRates[] = {44100.0f, 48000.0f, 22050.0f, 44100.0f, 5512.0f, 11025.0f};
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> block(kBlock);

    ReferenceResampler reference(16);
    OwnedResampler<float> resampler(16, 16384, 1);
    std::vector<float> out(16 * kBlock);
    for (int call = 0; call < 60; ++call)
    {
        for (float& v : block)
            v = value(rng);
        // Runs through the six rates ten times. The second call, at 48000, widens the guard from
        // 137 to 149, and it stays there for the lower rates.
        const float inRate = kInRates[call % std::size(kInRates)];
        const std::vector<float> expected = reference.process(block.data(), kBlock, inRate, 5512.0f);
        const int count = resampleProcess(resampler.instance, block.data(), out.data(), inRate, 5512.0f, 1, kBlock);
        ASSERT_EQ(count, static_cast<int>(expected.size())) << "call " << call;
        for (int k = 0; k < count; ++k)
            ASSERT_EQ(out[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)])
                << "call " << call << ", output " << k;
    }
}

namespace
{
struct InterleavedCase
{
    float inRate;
    float outRate;
    int channels;
    int callFrames;
};

class ResampleReferenceChannels : public testing::TestWithParam<InterleavedCase>
{
};
} // namespace

// Each channel of an interleaved stream, cut into calls of any length, is the
// reference's stream of that channel: the sums of every wing in tap order,
// whether an output's wings are summed with others' or alone.
TEST_P(ResampleReferenceChannels, EveryChannelGivesTheReferenceCountsAndSamplesBitForBit)
{
    const InterleavedCase c = GetParam();
    // Keeps the stream near 120000 frames whatever the call length: 117 calls of 1023 frames, 466
    // of 257.
    const int calls = 120000 / c.callFrames;
    std::mt19937 rng(33);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> in(static_cast<std::size_t>(c.callFrames) * c.channels);
    std::vector<float> channel(static_cast<std::size_t>(c.callFrames));
    // Copies of one freshly built reference, each then carrying the history of its own channel.
    std::vector<ReferenceResampler> references(static_cast<std::size_t>(c.channels), ReferenceResampler(16));
    OwnedResampler<float> resampler(16, 16384, c.channels);
    std::vector<float> out(static_cast<std::size_t>(16 * c.callFrames * c.channels));
    for (int call = 0; call < calls; ++call)
    {
        for (float& v : in)
            v = value(rng);
        const int count =
            resampleProcess(resampler.instance, in.data(), out.data(), c.inRate, c.outRate, c.channels, c.callFrames);
        for (int ch = 0; ch < c.channels; ++ch)
        {
            // Picks one channel out of the interleaved block: with two channels, frame 3 of
            // channel 1 is at index 7.
            for (int f = 0; f < c.callFrames; ++f)
                channel[static_cast<std::size_t>(f)] = in[static_cast<std::size_t>(f * c.channels + ch)];
            const std::vector<float> expected =
                references[static_cast<std::size_t>(ch)].process(channel.data(), c.callFrames, c.inRate, c.outRate);
            // The returned count is per channel, and the same count must hold for each channel of
            // the call.
            ASSERT_EQ(count, static_cast<int>(expected.size())) << "call " << call << ", channel " << ch;
            for (int k = 0; k < count; ++k)
                ASSERT_EQ(out[static_cast<std::size_t>(k * c.channels + ch)], expected[static_cast<std::size_t>(k)])
                    << "call " << call << ", channel " << ch << ", output " << k;
        }
    }
}

// Down-sampling by ratios whose phase moves from output to output, a ratio
// at which an output now and then waits for the next call (32 kHz), a whole
// ratio (every output at phase 0) and up-sampling; calls of odd lengths.
INSTANTIATE_TEST_SUITE_P(
    Rates, ResampleReferenceChannels,
    testing::Values(InterleavedCase{44100.0f, 5512.0f, 1, 1023}, InterleavedCase{44100.0f, 5512.0f, 2, 777},
                    InterleavedCase{48000.0f, 5512.0f, 1, 999}, InterleavedCase{48000.0f, 5512.0f, 2, 1024},
                    InterleavedCase{22050.0f, 5512.0f, 2, 333}, InterleavedCase{8000.0f, 5512.0f, 1, 501},
                    InterleavedCase{32000.0f, 5512.0f, 1, 1001}, InterleavedCase{96000.0f, 5512.0f, 2, 2047},
                    InterleavedCase{11024.0f, 5512.0f, 2, 613}, InterleavedCase{5512.0f, 44100.0f, 2, 257}),
    [](const testing::TestParamInfo<InterleavedCase>& info) {
        return rateName(info.param.inRate, info.param.outRate) + "x" + std::to_string(info.param.channels) + "in" +
               std::to_string(info.param.callFrames);
    });
