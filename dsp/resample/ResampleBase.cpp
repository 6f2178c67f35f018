#include "dsp/resample/ResampleBase.h"

#include "dsp/base/MathConstants.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <xmmintrin.h>

namespace
{
constexpr int kArrayAlignment = 8;
// Keeps a block's output count, and its lrintf, far inside int.
constexpr float kLargestScaledCount = 2.0e11f;

// The modified Bessel function of the first kind, order 0, by its power
// series, summed until a term no longer matters.
float besselI0(float x)
{
    float sum = 1.0f;
    float term = 1.0f;
    int k = 1;
    do
    {
        const float half = x * 0.5f / static_cast<float>(k);
        term = term * (half * half);
        sum = sum + term;
        ++k;
    } while (!(static_cast<double>(term) < static_cast<double>(sum) * 1e-21));
    return sum;
}

// std::lrintf in the current rounding mode, by the instruction the C library
// uses for it, without the call: it runs once per output when down-sampling.
inline long long roundToInteger(float x)
{
    return _mm_cvtss_si64(_mm_set_ss(x));
}

// Outputs of one block of nx frames: those whose distance from the block's
// first output time, k / factor, lies below nx, compared in hundredths of a
// frame.
long long countOutputs(int nx, float factor, float inverse)
{
    if (factor >= 1.0f)
    {
        const float scaled = static_cast<float>(nx) * factor * 100.0f;
        if (!(scaled < kLargestScaledCount))
            return -1;
        const long limit = std::lrintf(scaled);
        return limit > 0 ? (limit + 99) / 100 : 0;
    }
    const long long limit = static_cast<long long>(nx) * 100;
    long long k = 0;
    while (roundToInteger(inverse * static_cast<float>(k) * 100.0f) < limit)
        ++k;
    return k;
}
} // namespace

CResampleBase::CResampleBase(int order, int maxFrames, int channels, int sampleBytes, StepPrecision precision)
    : m_tableLength(order * 256), m_halfWidth(order + 1), m_headRoom(channels * ((order + 1) * 1000 + 1)),
      m_channels(channels), m_tailRoom(channels * (maxFrames + 1002 * order + 1003)), m_maxFrames(maxFrames),
      m_maxChannels(channels), m_sampleBytes(sampleBytes), m_precision(precision),
      m_cutoff(0.9f + static_cast<float>(order) * 0.025f * 0.03125f), m_windowScale(1.0f / besselI0(m_beta))
{
    m_position = freshPosition();
}

CResampleBase::~CResampleBase() = default;

int CResampleBase::reset()
{
    std::memset(m_historyBase, 0, static_cast<std::size_t>(m_headRoom + m_tailRoom) * m_sampleBytes);
    m_history = m_historyBase + static_cast<std::size_t>(m_headRoom) * m_sampleBytes;
    m_position = freshPosition();
    return 0;
}

int CResampleBase::setInput(const void* in, int channels, int frames)
{
    if (channels < 1 || channels > m_maxChannels || frames < 0 || frames > m_maxFrames || (frames > 0 && in == nullptr))
        return 0;
    std::memcpy(m_history, in, static_cast<std::size_t>(frames) * channels * m_sampleBytes);
    m_channels = channels;
    m_position.readPos = frames;
    return frames * channels;
}

int CResampleBase::getOutputLength(int frames, float inRate, float outRate) const
{
    float factor = 0.0f;
    if (!acceptsCall(inRate, outRate, m_channels, frames, factor))
        return 0;
    StreamPosition position = m_position;
    int total = 0;
    int done = 0;
    do
    {
        const int frameCount = std::min(frames - done, m_maxFrames);
        Block block;
        if (!planBlock(position, factor, m_channels, frameCount, block) || block.count > INT_MAX / m_channels - total)
            break;
        position = block.next;
        total += block.count;
        done += frameCount;
    } while (done < frames);
    return total;
}

float CResampleBase::sinc(float x) const
{
    if (x == 0.0f)
        return 1.0f;
    return std::sin(x * kPi * m_cutoff) / (x * kPi);
}

float CResampleBase::kaiserWindow(float x, float n) const
{
    const float r = x * (1.0f / (n - 1.0f));
    return besselI0(m_beta * std::sqrt(1.0f - r * r)) * m_windowScale;
}

void CResampleBase::allocateHistory()
{
    const std::size_t bytes = static_cast<std::size_t>(m_headRoom + m_tailRoom) * m_sampleBytes;
    m_historyBase = static_cast<unsigned char*>(allocAligned(static_cast<int>(bytes), kArrayAlignment));
    std::memset(m_historyBase, 0, bytes);
    m_history = m_historyBase + static_cast<std::size_t>(m_headRoom) * m_sampleBytes;
}

void CResampleBase::releaseHistory()
{
    freeAligned(m_historyBase);
    m_historyBase = nullptr;
    m_history = nullptr;
}

CResampleBase::StreamPosition CResampleBase::freshPosition() const
{
    const int guard = 2 * m_halfWidth;
    return {0, guard, guard, guard, 0, 0, 1, static_cast<double>(guard)};
}

bool CResampleBase::acceptsCall(float inRate, float outRate, int channels, int frames, float& factor) const
{
    if (channels < 1 || channels > m_maxChannels || frames < 0)
        return false;
    if (!std::isfinite(inRate) || !std::isfinite(outRate) || !(inRate > 0.0f) || !(outRate > 0.0f))
        return false;
    factor = outRate / inRate;
    return std::isfinite(factor) && factor > 0.0f;
}

long long CResampleBase::lastRightFrame(double time, int tapStep) const
{
    const auto t = static_cast<long long>(time * 32768.0);
    const int phase = static_cast<int>(-t & 0x7FFF);
    int h = (phase * tapStep) >> 15;
    if (phase == 0)
        h += tapStep;
    const int rightEnd = m_tableLength * 128 - 128;
    const int taps = h < rightEnd ? (rightEnd - 1 - h) / tapStep + 1 : 0;
    return (t >> 15) + taps;
}

bool CResampleBase::historyHolds(int headOffset, int channels, long long first, long long end) const
{
    // Frame j starts headRoom - headOffset + channels x j samples into the
    // allocation.
    const long long origin = static_cast<long long>(m_headRoom) - headOffset;
    return origin + channels * first >= 0 && origin + channels * end <= static_cast<long long>(m_headRoom) + m_tailRoom;
}

bool CResampleBase::planBlock(const StreamPosition& position, float factor, int channels, int frames,
                              Block& block) const
{
    StreamPosition& p = block.next;
    p = position;
    const float inverse = 1.0f / factor;
    if (!widenGuard(p, factor, inverse, channels) || !startBlock(factor, inverse, channels, frames, block))
        return false;

    int nx = p.fill + frames;
    if (p.firstCall)
    {
        nx -= p.guard;
        // The first guard frames of the stream only fill the look-ahead. A
        // first call shorter than that gathers its input and keeps the guard
        // to take out of the next one, so the look-ahead, and with it every
        // later count, does not depend on how the start of the stream was cut.
        if (nx < 0)
        {
            p.fill += frames;
            return true;
        }
        p.firstCall = 0;
    }
    p.fill = p.readPos + p.fill + frames;

    double time = p.time;
    if (!countBlockOutputs(nx, factor, inverse, channels, frames, block, time))
        return false;
    advancePosition(p, nx, time);
    if (!planHistoryMove(nx, channels, block))
        return false;

    p.readPos = 3 * p.guard - p.centre + nx;
    p.centre = p.guard;
    block.filters = true;
    return true;
}

// The guard must cover the filter, stretched by 1 / factor when
// down-sampling. Widening it moves the window start back into the front
// reserve, so every stored frame keeps its content and its number grows.
bool CResampleBase::widenGuard(StreamPosition& p, float factor, float inverse, int channels) const
{
    const double need = m_precision == kDoubleStep
                            ? m_halfWidth * std::max(1.0, 1.0 / static_cast<double>(factor)) + 1.0
                            : static_cast<double>(static_cast<float>(m_halfWidth) * std::max(1.0f, inverse) + 1.0f);
    if (!(need < static_cast<double>(m_headRoom)))
        return false;
    if (p.guard <= need)
    {
        const int guard = static_cast<int>(need);
        const int d = guard - p.guard;
        const long long headOffset = p.headOffset + static_cast<long long>(channels) * d;
        if (headOffset + static_cast<long long>(channels) * guard > m_headRoom)
            return false;
        p.readPos += d;
        p.centre += d;
        p.time += d;
        p.headOffset = static_cast<int>(headOffset);
        p.guard = guard;
    }
    return true;
}

// The block's filter stride and output step, and where its input lands.
bool CResampleBase::startBlock(float factor, float inverse, int channels, int frames, Block& block) const
{
    const StreamPosition& p = block.next;
    block.tapStep = static_cast<int>(std::min(factor * 256.0f, 256.0f) * 128.0f + 0.5f);
    if (block.tapStep < 1)
        return false;
    block.appendAt = p.readPos + p.fill;
    block.time = p.time;
    block.step = m_precision == kDoubleStep ? 1.0 / static_cast<double>(factor) : static_cast<double>(inverse);
    block.count = 0;
    block.keepFrom = 0;
    block.keepEnd = 0;
    block.moveBy = 0;
    block.filters = false;
    return historyHolds(p.headOffset, channels, std::min(block.appendAt, -p.guard),
                        static_cast<long long>(block.appendAt) + frames);
}

// The outputs of nx new frames. The count can let the last output's right
// wing reach a frame past the input received so far (at some ratios, about
// one call in a thousand). That output waits for the next call instead of
// reading a stale frame; the bookkeeping hands it on, so the stream stays the
// same however the input is cut. time ends after the block's last output.
bool CResampleBase::countBlockOutputs(int nx, float factor, float inverse, int channels, int frames, Block& block,
                                      double& time) const
{
    const long long limit = countOutputs(nx, factor, inverse);
    if (limit < 0 || limit > INT_MAX / channels)
        return false;
    const long long lastReceived = static_cast<long long>(block.appendAt) + frames - 1;
    // No right wing has more taps than the one starting at the table's first
    // entry, so outputs up to frame surelyReceived need no closer look.
    const long long surelyReceived = lastReceived - ((m_tableLength * 128 - 129) / block.tapStep + 1);
    while (block.count < limit && ((static_cast<long long>(time * 32768.0) >> 15) <= surelyReceived ||
                                   lastRightFrame(time, block.tapStep) <= lastReceived))
    {
        time += block.step;
        ++block.count;
    }
    if (block.count == 0)
        return true;
    const long long first = static_cast<long long>(block.time) - (m_tableLength * 128 / block.tapStep + 1);
    return historyHolds(block.next.headOffset, channels, first, lastReceived + 1);
}

// Moves the stream position past the block's nx frames, keeping the next
// output's time within a frame of the guard.
void CResampleBase::advancePosition(StreamPosition& p, int nx, double time)
{
    p.centre += nx;
    p.fill = p.fill - nx - 2 * p.guard;
    p.time = time - nx;
    p.shift = static_cast<int>(p.time - p.guard);
    if (p.shift != 0)
    {
        p.centre += p.shift;
        p.time -= p.shift;
    }
}

// Frames -guard .. keepEnd - 1 take the frames centre - guard above them. A
// backward move (a tiny block after the time slipped just below the guard)
// leaves the lowest frames as they are: nothing reads them.
bool CResampleBase::planHistoryMove(int nx, int channels, Block& block) const
{
    const StreamPosition& p = block.next;
    block.moveBy = p.centre - p.guard;
    block.keepFrom = -p.guard + std::max(0, -block.moveBy);
    block.keepEnd = p.fill + nx + 3 * p.guard - p.centre;
    return !(block.keepFrom < block.keepEnd &&
             !historyHolds(p.headOffset, channels, std::min(block.keepFrom, block.keepFrom + block.moveBy),
                           std::max(block.keepEnd, block.keepEnd + block.moveBy)));
}

void CResampleBase::beginBlock(const void* in, int channels, int frames, const Block& block)
{
    m_history = m_historyBase + static_cast<std::size_t>(m_headRoom - block.next.headOffset) * m_sampleBytes;
    const std::ptrdiff_t frameBytes = static_cast<std::ptrdiff_t>(channels) * m_sampleBytes;
    if (frames > 0)
        std::memcpy(m_history + block.appendAt * frameBytes, in, static_cast<std::size_t>(frames * frameBytes));
}

void CResampleBase::endBlock(int channels, const Block& block)
{
    if (block.moveBy != 0 && block.keepFrom < block.keepEnd)
    {
        const std::ptrdiff_t frameBytes = static_cast<std::ptrdiff_t>(channels) * m_sampleBytes;
        unsigned char* dst = m_history + block.keepFrom * frameBytes;
        std::memmove(dst, dst + block.moveBy * frameBytes,
                     static_cast<std::size_t>((block.keepEnd - block.keepFrom) * frameBytes));
    }
    m_position = block.next;
}
