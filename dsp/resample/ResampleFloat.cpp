#include "dsp/resample/ResampleFloat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <xmmintrin.h>

namespace
{
constexpr int kArrayAlignment = 8;
// The finest filter step, that of up-sampling: one table entry per 1/256 of
// an input sample, in 1/128 entries.
constexpr int kLargestTapStep = 256 * 128;
} // namespace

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
    return streamBlocks<float>(
        in, out, inRate, outRate, channels, frames,
        [this](float* dst, int channel, const Block& block, float gain) { filterChannel(dst, channel, block, gain); });
}

int CResampleFloat::allocate()
{
    allocateHistory();
    m_table = allocAlignedFloats(m_tableLength, kArrayAlignment);
    m_deltas = allocAlignedFloats(m_tableLength, kArrayAlignment);
    // Rows of any step hold at most one coefficient per table position and
    // one more per row.
    m_phaseRows = allocAlignedFloats(m_tableLength * 128 + kLargestTapStep, kArrayAlignment);
    m_rowTaps =
        static_cast<RowTaps*>(allocAligned(kLargestTapStep * static_cast<int>(sizeof(RowTaps)), kArrayAlignment));
    buildFilterTable(m_tableLength);
    return 0;
}

void CResampleFloat::release()
{
    releaseHistory();
    freeAligned(m_table);
    freeAligned(m_deltas);
    freeAligned(m_phaseRows);
    freeAligned(m_rowTaps);
    m_table = nullptr;
    m_deltas = nullptr;
    m_phaseRows = nullptr;
    m_rowTaps = nullptr;
    m_rowsTapStep = 0;
}

void CResampleFloat::buildFilterTable(int length)
{
    m_table[0] = m_cutoff;
    for (int i = 1; i < length; ++i)
    {
        m_table[i] = sinc(static_cast<float>(i) / static_cast<float>(m_resolution)) *
                     kaiserWindow(static_cast<float>(i), static_cast<float>(length));
        m_deltas[i - 1] = m_table[i] - m_table[i - 1];
    }
    m_deltas[length - 1] = 0.0f;
    m_rowsTapStep = 0;
}

// h is a table position in 1/128 entries.
inline float CResampleFloat::coefficient(int h) const
{
    const int i = h >> 7;
    return m_table[i] + m_deltas[i] * (static_cast<float>(h & 0x7F) * (1.0f / 128.0f));
}

// Rows built for another step are stale: the step sets which coefficients a
// row holds and how long it is.
void CResampleFloat::useTapStep(int tapStep)
{
    if (tapStep == m_rowsTapStep)
        return;
    const int leftEnd = m_tableLength * 128;
    std::memset(m_rowTaps, 0, static_cast<std::size_t>(tapStep) * sizeof(RowTaps));
    m_rowsTapStep = tapStep;
    m_rowLength = (leftEnd - 1) / tapStep + 1;
}

// The coefficients at first, first + tapStep, ... below the left wing's end;
// the right wing stops one table entry short of it.
inline const float* CResampleFloat::phaseRow(int first)
{
    float* row = m_phaseRows + static_cast<std::ptrdiff_t>(first) * m_rowLength;
    // Every row holds at least its first coefficient: no taps means not built.
    if (m_rowTaps[first].left == 0)
        buildRow(row, first);
    return row;
}

void CResampleFloat::buildRow(float* row, int first)
{
    const int leftEnd = m_tableLength * 128;
    const int rightEnd = leftEnd - 128;
    int left = 0;
    int right = 0;
    for (int h = first; h < leftEnd; h += m_rowsTapStep)
    {
        row[left++] = coefficient(h);
        right += h < rightEnd ? 1 : 0;
    }
    m_rowTaps[first] = {left, right};
}

// The left wing reads the frame at or before the output time and those
// before it.
CResampleFloat::Wing CResampleFloat::leftWing(int phase)
{
    const int h = (phase * m_rowsTapStep) >> 15;
    const float* row = phaseRow(h);
    return {row, m_rowTaps[h].left};
}

// The right wing reads the frames after it. At phase 0 the frame after is a
// whole input sample away: the wing starts one step into row 0.
CResampleFloat::Wing CResampleFloat::rightWing(int phase)
{
    const int h = (phase * m_rowsTapStep) >> 15;
    const float* row = phaseRow(h);
    if (phase == 0)
        return {row + 1, m_rowTaps[0].right - 1};
    return {row, m_rowTaps[h].right};
}

namespace
{
// Adds c[i] x x[i step] for i from first to end - 1 to sum, in that order.
inline float continueSum(float sum, const float* c, const float* x, std::ptrdiff_t step, int first, int end)
{
    for (int i = first; i < end; ++i)
        sum += c[i] * x[i * step];
    return sum;
}
} // namespace

CResampleFloat::Output CResampleFloat::outputAt(const float* history, std::ptrdiff_t stride, double t)
{
    // 15 fractional bits: p is the frame at or before t.
    const auto time = static_cast<std::int64_t>(t * 32768.0);
    const auto p = static_cast<std::ptrdiff_t>(time >> 15);
    return {history + p * stride, leftWing(static_cast<int>(time & 0x7FFF)),
            rightWing(static_cast<int>(-time & 0x7FFF))};
}

// Taps i to i + 3 of the wings of outputs a and b, one mono stream: the
// products are formed four taps of a wing at a time, then turned so that
// each lane of sums holds one wing [a left, a right, b left, b right] and
// takes its four products in tap order.
inline void CResampleFloat::addFourMonoTaps(__m128& sums, const Output& a, const Output& b, int i)
{
    // The left wing runs down the history: its four frames are loaded
    // upwards and reversed.
    const auto down = [](const float* frame) {
        const __m128 up = _mm_loadu_ps(frame - 3);
        return _mm_shuffle_ps(up, up, _MM_SHUFFLE(0, 1, 2, 3));
    };
    __m128 aLeft = _mm_mul_ps(_mm_loadu_ps(a.left.coefficients + i), down(a.frame - i));
    __m128 aRight = _mm_mul_ps(_mm_loadu_ps(a.right.coefficients + i), _mm_loadu_ps(a.frame + 1 + i));
    __m128 bLeft = _mm_mul_ps(_mm_loadu_ps(b.left.coefficients + i), down(b.frame - i));
    __m128 bRight = _mm_mul_ps(_mm_loadu_ps(b.right.coefficients + i), _mm_loadu_ps(b.frame + 1 + i));
    _MM_TRANSPOSE4_PS(aLeft, aRight, bLeft, bRight);
    sums = _mm_add_ps(sums, aLeft);
    sums = _mm_add_ps(sums, aRight);
    sums = _mm_add_ps(sums, bLeft);
    sums = _mm_add_ps(sums, bRight);
}

void CResampleFloat::filterChannel(float* out, int channel, const Block& block, float gain)
{
    useTapStep(block.tapStep);
    const float* history = reinterpret_cast<const float*>(m_history) + channel;
    const std::ptrdiff_t stride = m_channels;
    double t = block.time;
    const auto next = [&] {
        const Output output = outputAt(history, stride, t);
        t += block.step;
        return output;
    };
    // The sums run from 0 over the taps in order, left wing down from the
    // output's frame, right wing up from the frame after it.
    const auto write = [&](int k, const Output& o, float left, float right, int first) {
        left = continueSum(left, o.left.coefficients, o.frame, -stride, first, o.left.count);
        right = continueSum(right, o.right.coefficients, o.frame + stride, stride, first, o.right.count);
        out[k * stride + channel] = (right + left) * gain;
    };

    int k = 0;
    if (stride == 1)
    {
        // Every wing is still summed tap after tap, but four outputs at a
        // time give eight independent sums in two vectors, so that no
        // addition waits for the one before. Their wings differ in length by
        // a tap or so: the common taps run together, the rest one by one.
        for (; k + 3 < block.count; k += 4)
        {
            const Output a = next();
            const Output b = next();
            const Output c = next();
            const Output d = next();
            const int common = std::min({a.left.count, a.right.count, b.left.count, b.right.count, c.left.count,
                                         c.right.count, d.left.count, d.right.count});
            __m128 abSums = _mm_setzero_ps();
            __m128 cdSums = _mm_setzero_ps();
            int i = 0;
            for (; i + 4 <= common; i += 4)
            {
                addFourMonoTaps(abSums, a, b, i);
                addFourMonoTaps(cdSums, c, d, i);
            }
            alignas(16) float sums[8];
            _mm_store_ps(sums, abSums);
            _mm_store_ps(sums + 4, cdSums);
            write(k, a, sums[0], sums[1], i);
            write(k + 1, b, sums[2], sums[3], i);
            write(k + 2, c, sums[4], sums[5], i);
            write(k + 3, d, sums[6], sums[7], i);
        }
    }
    for (; k < block.count; ++k)
        write(k, next(), 0.0f, 0.0f, 0);
}
