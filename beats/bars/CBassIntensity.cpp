#include "beats/bars/CBassIntensity.h"

#include "beats/bars/SegmentFeatureSizes.h"
#include "beats/base/StatusCodes.h"
#include "beats/eq/BiquadSteps.h"
#include "beats/eq/CParametricEq.h"
#include "dsp/buffers/CRingBuffer.h"
#include "dsp/signal/MonoMix.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr int kWorkSize = 32768;
constexpr float kQ = 0.70710677f; // 1 / sqrt(2)
constexpr double kLongestWindow = 1 << 24;
constexpr double kSilentSum = 1e-35;
constexpr long long kNever = std::numeric_limits<long long>::max();
} // namespace

CBassIntensity::CBassIntensity(int iSampleRate, int iNumOfChannels, int iWindowLength)
    : m_sampleRate(iSampleRate), m_numOfChannels(iNumOfChannels), m_windowLength(iWindowLength),
      m_halfWindow(iWindowLength / 2)
{
}

int CBassIntensity::createInstance(CBassIntensity*& p, int iSampleRate, int iNumOfChannels, float fCutoffInHz,
                                   float fWindowInS)
{
    p = nullptr;
    if (iSampleRate < kBeatMinSampleRate)
        return kBeatSampleRateTooLow;
    if (iNumOfChannels <= 0)
        return kBeatInvalidChannelCount;
    const double windowInSamples = static_cast<double>(fWindowInS) * iSampleRate;
    if (!(windowInSamples + 0.5 >= 2.0 && windowInSamples <= kLongestWindow))
        return kBeatInvalidArgument;

    std::unique_ptr<CBassIntensity> bass(
        new CBassIntensity(iSampleRate, iNumOfChannels, getBassWindowLength(iSampleRate, fWindowInS)));
    bass->m_eq = std::make_unique<oParamEQ::CParametricEq>(static_cast<float>(iSampleRate), 1);
    bass->m_eq->setFilterType(CParametricEqIf::kLowPass);
    bass->m_eq->setParam(CParametricEqIf::kQ, kQ);
    if (bass->m_eq->setParam(CParametricEqIf::kFrequency, fCutoffInHz) != CParametricEqIf::kSuccess)
        return kBeatInvalidArgument;
    bass->m_work.allocate(kWorkSize);
    CRingBuffer* ring = nullptr;
    CRingBuffer::createInstance(&ring, getBassRingSize(bass->m_windowLength));
    bass->m_ring.reset(ring);
    bass->reset();
    p = bass.release();
    return kBeatSuccess;
}

CBassIntensity::~CBassIntensity() = default;

int CBassIntensity::setOutput(const int* piOnsetPositions, int iNumOfOnsets, float* pfOutput)
{
    if (piOnsetPositions == nullptr || pfOutput == nullptr || iNumOfOnsets < 0)
        return kBeatInvalidArgument;
    m_onsetPositions = piOnsetPositions;
    m_numOfOnsets = iNumOfOnsets;
    m_output = pfOutput;
    updateNextTarget();
    return kBeatSuccess;
}

int CBassIntensity::setRange(int iLength, int iStart, int iFirstOnset)
{
    if (iLength < 0 || iStart < 0 || iFirstOnset < 0)
        return kBeatInvalidArgument;
    m_length = iLength;
    m_start = iStart;
    m_firstOnset = iFirstOnset;
    m_nextOnset = iFirstOnset;
    updateNextTarget();
    return kBeatSuccess;
}

int CBassIntensity::reset()
{
    m_processed = 0;
    m_sumOfSquares = 0.0;
    m_nextOnset = m_firstOnset;
    m_primed = false;
    // The work array is written by the mix before it is read: only the ring,
    // whose mirrored reads may reach entries not written since, is cleared.
    m_ring->readIndex = 0;
    m_ring->writeIndex = 0;
    vectorOps.setZero(m_ring->data, m_ring->size);
    m_eq->reset();
    updateNextTarget();
    return kBeatSuccess;
}

// Only onsets inside the range get a value; onsets are ascending, so the
// first one at or beyond the range end stops the output.
void CBassIntensity::updateNextTarget()
{
    m_nextTarget = kNever;
    if (m_output == nullptr || m_nextOnset >= m_numOfOnsets)
        return;
    const long long offset = static_cast<long long>(m_onsetPositions[m_nextOnset]) - m_start;
    if (offset < m_length)
        m_nextTarget = offset + m_halfWindow;
}

int CBassIntensity::process(float** ppfInput, int iNumOfFrames)
{
    if (!hasAllChannels(ppfInput, m_numOfChannels) || iNumOfFrames < 0)
        return kBeatInvalidArgument;

    // The equaliser's blocks are the work array's pieces, where its noise
    // restarts; one channel is its own mix.
    int done = 0;
    while (done < iNumOfFrames)
    {
        const int count = std::min(iNumOfFrames - done, m_work.size);
        const float* mono = ppfInput[0] + done;
        if (m_numOfChannels > 1)
        {
            mixToMono(m_work.data, ppfInput, m_numOfChannels, done, count);
            mono = m_work.data;
        }
        oParamEQ::BiquadSteps filter = m_eq->getSteps(0);
        for (int k = 0; k < count;)
        {
            const int run = countPlainSteps(count - k);
            if (run > 0)
            {
                plainSteps(filter, mono, k, run);
                k += run;
            }
            else
            {
                step(filter.next<true>(mono[k], k));
                ++k;
            }
        }
        m_eq->putSteps(0, filter);
        done += count;
    }
    return kBeatSuccess;
}

// How many of the next samples, at most count, take step's common path:
// primed, past the mirrored half window, before the range end and short of
// the next output.
int CBassIntensity::countPlainSteps(int count) const
{
    if (!m_primed || m_processed < m_halfWindow)
        return 0;
    const long long beforeEnd = static_cast<long long>(m_length) - m_halfWindow - m_processed;
    const long long beforeTarget = m_nextTarget - 1 - m_processed;
    return static_cast<int>(std::clamp<long long>(std::min(beforeEnd, beforeTarget), 0, count));
}

// The filter and step for samples [iFirst, iFirst + iCount) of the mix on
// step's common path, in the same order of operations. The filter's
// recursion and the moving sum are independent chains: in one loop they run
// side by side.
void CBassIntensity::plainSteps(oParamEQ::BiquadSteps& filter, const float* pfMono, int iFirst, int iCount)
{
    oParamEQ::BiquadSteps f = filter;
    float* data = m_ring->data;
    const int mask = m_ring->mask;
    int readIndex = m_ring->readIndex;
    int writeIndex = m_ring->writeIndex;
    double sum = m_sumOfSquares;
    const int end = iFirst + iCount;
    for (int k = iFirst; k < end; ++k)
    {
        const float leaving = data[readIndex];
        readIndex = (readIndex + 1) & mask;
        sum -= static_cast<double>(leaving) * leaving;
        const float entering = f.next<true>(pfMono[k], k);
        data[writeIndex] = entering;
        writeIndex = (writeIndex + 1) & mask;
        sum += static_cast<double>(entering) * entering;
    }
    filter = f;
    m_ring->readIndex = readIndex;
    m_ring->writeIndex = writeIndex;
    m_sumOfSquares = sum;
    m_processed += iCount;
}

// The moving sum of squares over the window [s - h, s + h) around the
// processed count s (h the half window). Priming sums the first half window
// twice, which stands for its mirror image before the range start; the
// samples leaving the window are then read backwards through that half
// window first (the mirror image) and forwards afterwards. Input beyond the
// range end is ignored: the last samples of the range enter again in reverse
// order instead.
void CBassIntensity::step(float x)
{
    CRingBuffer& ring = *m_ring;
    float* data = ring.data;
    const int mask = ring.mask;
    if (!m_primed)
    {
        m_sumOfSquares += static_cast<double>(x) * x;
        data[ring.writeIndex] = x;
        ring.writeIndex = (ring.writeIndex + 1) & mask;
        if (ring.getFill() == m_halfWindow)
        {
            m_sumOfSquares *= 2.0;
            ring.readIndex = m_halfWindow;
            m_primed = true;
        }
        return;
    }

    const int s = ++m_processed;
    float leaving;
    if (s - m_halfWindow < 1)
    {
        ring.readIndex = (ring.readIndex - 1) & mask;
        leaving = data[ring.readIndex];
    }
    else
    {
        leaving = data[ring.readIndex];
        ring.readIndex = (ring.readIndex + 1) & mask;
    }
    m_sumOfSquares -= static_cast<double>(leaving) * leaving;

    float entering = x;
    if (static_cast<long long>(s) + m_halfWindow - 1 < m_length)
    {
        data[ring.writeIndex] = x;
        ring.writeIndex = (ring.writeIndex + 1) & mask;
    }
    else
    {
        ring.writeIndex = (ring.writeIndex - 1) & mask;
        entering = data[ring.writeIndex];
    }
    m_sumOfSquares += static_cast<double>(entering) * entering;

    while (s >= m_nextTarget)
    {
        const double sum = m_sumOfSquares;
        const float rms = sum > kSilentSum ? static_cast<float>(std::sqrt(std::fabs(sum / m_windowLength))) : 0.0f;
        m_output[m_nextOnset - m_firstOnset] = rms;
        ++m_nextOnset;
        updateNextTarget();
    }
}
