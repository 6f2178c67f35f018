#include "beats/onsets/COnsetTrackingIntern.h"

#include "beats/base/StatusCodes.h"
#include "beats/onsets/BandFlux.h"
#include "beats/onsets/ChannelMix.h"
#include "beats/onsets/HopPeak.h"
#include "beats/onsets/OnsetGrouping.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

using orvOnsetTracking::CFIRFilter;

namespace
{
// Peak acceptance: the centre must exceed this multiple of the running mean,
// or reach kRatioBound of that threshold with a rise of at least kRiseFactor
// of the average accepted rise.
constexpr float kThresholdFactor = 1.28f;
constexpr float kRatioBound = 0.8f;
constexpr float kRiseFactor = 0.7f;
// A peak much louder than the last onset relative to its height is a level
// jump rather than an onset.
constexpr float kLoudnessBound = 4.0f;
constexpr float kMeanFloor = 1e-9f;
// Automatic bands are not split below this frequency.
constexpr int kLowestSplitInHz = 250;

template <typename T>
void shiftIn(T* history, int length, T value)
{
    std::memmove(history, history + 1, static_cast<std::size_t>(length - 1) * sizeof(T));
    history[length - 1] = value;
}
} // namespace

COnsetTrackingIntern::COnsetTrackingIntern(const OnsetParameters& params, int iNumOfChannels, int iMode,
                                           int iNumOfBands, const int* piBandEdges, bool bAutomaticBands)
    : m_params(params), m_mode(iMode), m_numOfChannels(iNumOfChannels),
      m_meanFactor(1.0f / static_cast<float>(params.ringLength)), m_numOfBands(iNumOfBands),
      m_automaticBands(bAutomaticBands)
{
    std::copy_n(piBandEdges, iNumOfBands + 1, m_bandEdges);
    const int bins = m_params.fftSize / 2;
    m_input.allocate(m_params.fftSize + kMaxFramesPerPiece);
    m_frame.allocate(m_params.fftSize);
    // One bin more than the spectrum holds, always 0: a band of a single
    // bin at the top is evaluated together with the bin above it.
    for (FloatArray& spectrum : m_spectra)
        spectrum.allocate(bins + 1);
    m_amplitudes.allocate(m_params.historyLength);
    m_positions.allocate(m_params.historyLength);
    m_maskingTable.allocate(m_params.maskingLength);
    fillMaskingTable(m_maskingTable.data, m_params.maskingLength);

    if (m_automaticBands)
    {
        // An interval shorter than a hop still counts as one frame.
        const int framesPerUpdate = std::max(m_params.bandUpdateInterval / m_params.hopSize, 1);
        m_splitter = std::make_unique<CBandSplitter>(bins, framesPerUpdate, kLowestSplitInHz / m_params.binWidthInHz);
    }

    FloatArray kernel;
    kernel.allocate(m_params.smoothingLength);
    fillSmoothingKernel(kernel.data, m_params.smoothingLength);
    for (int b = 0; b < getNumOfAllocatedBands(); ++b)
    {
        m_bands[b].ring.allocate(m_params.ringLength);
        CFIRFilter* filter = nullptr;
        CFIRFilter::createInstance(filter, kernel.data, m_params.smoothingLength);
        m_bands[b].filter.reset(filter);
    }
}

COnsetTrackingIntern::~COnsetTrackingIntern() = default;

int COnsetTrackingIntern::getNumOfAllocatedBands() const
{
    return m_automaticBands ? kMaxBands : m_numOfBands;
}

bool COnsetTrackingIntern::createFft()
{
    return createTableFft(m_fft, m_params.fftSize, 1, CorvfFFT_If::kWindowBlackman) == kDspSuccess && m_fft != nullptr;
}

int COnsetTrackingIntern::process(float** ppfInput, int iNumOfFrames)
{
    if (iNumOfFrames < 0)
        return kBeatInvalidArgument;
    if (ppfInput == nullptr)
        return analyseBuffered();
    // The buffer keeps fewer than F samples between calls, so a long block is
    // taken in pieces that each fit behind them.
    int status = kBeatSuccess;
    for (int offset = 0; offset < iNumOfFrames; offset += kMaxFramesPerPiece)
    {
        mixIn(ppfInput, offset, std::min(kMaxFramesPerPiece, iNumOfFrames - offset));
        if (analyseBuffered() != kBeatSuccess)
            status = kBeatOutOfMemory;
    }
    return status;
}

int COnsetTrackingIntern::flush()
{
    const int frames = m_params.fftSize + m_params.hopSize;
    const int target = m_frameCount + m_params.ringCentre;
    int status = kBeatSuccess;
    while (m_frameCount < target)
    {
        vectorOps.setZero(makeRoom(frames), frames);
        m_fill += frames;
        if (analyseBuffered() != kBeatSuccess)
            status = kBeatOutOfMemory;
    }
    if (m_mode == 0)
        groupOnsets(m_onsets, m_params.mergeDistance);
    return status;
}

int COnsetTrackingIntern::reset()
{
    const int bins = m_params.fftSize / 2;
    vectorOps.setZero(m_input.data, m_params.fftSize + kMaxFramesPerPiece);
    m_start = 0;
    m_fill = 0;
    for (FloatArray& spectrum : m_spectra)
        vectorOps.setZero(spectrum.data, bins + 1);
    for (int b = 0; b < getNumOfAllocatedBands(); ++b)
    {
        Band& band = m_bands[b];
        vectorOps.setZero(band.ring.data, m_params.ringLength);
        band.filter->reset();
        band = Band{std::move(band.filter), std::move(band.ring)};
    }
    vectorOps.setZero(m_amplitudes.data, m_params.historyLength);
    std::fill_n(m_positions.data, m_params.historyLength, 0);
    m_frameCount = 0;
    m_onsetPosition = 0;
    m_peakAmplitude = 0.0f;
    m_lastOnsetPeakAmplitude = 1.0f;
    if (m_splitter != nullptr)
        m_splitter->reset();
    return kBeatSuccess;
}

void COnsetTrackingIntern::mixIn(float** ppfInput, int iOffset, int iNumOfFrames)
{
    mixChannels(makeRoom(iNumOfFrames), ppfInput, m_numOfChannels, iOffset, iNumOfFrames);
    m_fill += iNumOfFrames;
}

int COnsetTrackingIntern::analyseBuffered()
{
    int status = kBeatSuccess;
    int start = 0;
    for (; m_fill - start >= m_params.fftSize; start += m_params.hopSize)
    {
        if (analyseFrame(m_input.data + m_start + start) != kBeatSuccess)
            status = kBeatOutOfMemory;
        std::rotate(m_spectra, m_spectra + 1, m_spectra + 3);
        m_bandUpdateCounter += m_params.hopSize;
    }
    m_start += start;
    m_fill -= start;
    return status;
}

float* COnsetTrackingIntern::makeRoom(int iNumOfFrames)
{
    // Fewer than F samples stay buffered, so the buffer holds them and a
    // piece once they are at its front. Frames start at multiples of H from
    // there, aligned as the buffer is, which the mean's sum may depend on.
    if (m_start + m_fill + iNumOfFrames > m_params.fftSize + kMaxFramesPerPiece)
    {
        std::memmove(m_input.data, m_input.data + m_start, static_cast<std::size_t>(m_fill) * sizeof(float));
        m_start = 0;
    }
    return m_input.data + m_start + m_fill;
}

int COnsetTrackingIntern::analyseFrame(const float* pfSamples)
{
    const int fftSize = m_params.fftSize;
    const int hop = m_params.hopSize;
    ++m_frameCount;

    const HopPeak peak = findHopPeak(pfSamples, hop);
    // The transform copies its input itself: only a frame whose mean is
    // removed is copied here first.
    float mean = 0.0f;
    vectorOps.computeMean(pfSamples, &mean, fftSize);
    const float* frame = pfSamples;
    if (mean >= kMeanFloor)
    {
        std::copy_n(pfSamples, fftSize, m_frame.data);
        vectorOps.addConstant(m_frame.data, -mean, fftSize);
        frame = m_frame.data;
    }
    shiftIn(m_amplitudes.data, m_params.historyLength, peak.peak);
    // In 64 bits, so that a stream past 2^31 samples wraps instead of
    // overflowing.
    shiftIn(m_positions.data, m_params.historyLength,
            static_cast<std::int32_t>(std::int64_t{m_frameCount - 1} * hop + peak.index));

    m_fft->forward(m_frame.data, frame);
    vectorOps.computeMagnitude(m_spectra[2].data, m_frame.data, fftSize / 2);

    if (m_automaticBands)
        splitBands();
    if (m_bandUpdateCounter > m_params.bandUpdateInterval)
        decayStatistics();

    float totalStrength = 0.0f;
    float ratioSum = 0.0f;
    for (int b = 0; b < m_numOfBands; ++b)
    {
        Band& band = m_bands[b];
        const float flux = computeBandFlux(m_spectra[0].data, m_spectra[1].data, m_spectra[2].data, m_bandEdges[b],
                                           m_bandEdges[b + 1] - 1);
        pushSmoothed(band, band.filter->process(flux));
        const float v = pickPeak(band);
        if (v != 0.0f)
        {
            totalStrength += v;
            ratioSum += static_cast<float>(band.rejectedCount + band.acceptedCount) /
                        (band.acceptedRiseSum + 1.0f + band.rejectedRiseSum);
        }
    }

    if (m_frameCount > m_params.ringCentre && totalStrength != 0.0f && m_peakAmplitude > 0.0f)
        return writeOnset(totalStrength, ratioSum);
    return kBeatSuccess;
}

void COnsetTrackingIntern::splitBands()
{
    // Restarting the interval here also keeps the statistics decay from
    // running while the bands are chosen automatically.
    if (m_bandUpdateCounter > m_params.bandUpdateInterval)
    {
        updateBands();
        m_splitter->clearLongTerm();
        m_bandUpdateCounter = 0;
    }
    m_splitter->addFrame(m_spectra[2].data);
}

void COnsetTrackingIntern::updateBands()
{
    // Bands keep their index and state; only their bin ranges move.
    m_numOfBands = m_splitter->findBands(m_bandEdges, kMaxBands);
}

void COnsetTrackingIntern::decayStatistics()
{
    for (int b = 0; b < m_numOfBands; ++b)
    {
        Band& band = m_bands[b];
        if (band.acceptedCount != 0)
        {
            band.acceptedRiseSum /= static_cast<float>(band.acceptedCount);
            band.acceptedCount = 1;
        }
        if (band.rejectedCount != 0)
        {
            band.rejectedRiseSum /= static_cast<float>(band.rejectedCount);
            band.rejectedCount = 1;
        }
    }
    m_bandUpdateCounter = 0;
}

void COnsetTrackingIntern::pushSmoothed(Band& band, float y)
{
    band.mean = band.mean - band.ring[0] * m_meanFactor;
    band.mean = band.mean + y * m_meanFactor;
    shiftIn(band.ring.data, m_params.ringLength, y);
}

float COnsetTrackingIntern::pickPeak(Band& band)
{
    const int h = m_params.ringCentre;
    const float centre = band.ring[h];
    const float before = band.ring[h - 1];
    const float after = band.ring[h + 1];
    if (centre < before && centre < after)
        band.lastMinimum = centre;
    if (!(centre > before && centre > after))
        return 0.0f;

    const float threshold = kThresholdFactor * band.mean;
    const float rise = centre - band.lastMinimum;
    const float ratio = threshold != 0.0f ? centre / threshold : 0.0f;
    const float averageAccepted =
        band.acceptedCount != 0 ? band.acceptedRiseSum / static_cast<float>(band.acceptedCount) : 0.0f;
    const float averageRejected =
        band.rejectedCount != 0 ? band.rejectedRiseSum / static_cast<float>(band.rejectedCount) : 0.0f;
    const float loudness = findOnsetPosition(centre, band.lastHeight);

    const bool accepted = (centre > threshold && rise > averageRejected && loudness < kLoudnessBound) ||
                          (ratio > kRatioBound && rise > kRiseFactor * averageAccepted);
    if (!accepted)
    {
        band.rejectedRiseSum += rise;
        ++band.rejectedCount;
        return 0.0f;
    }

    // A weaker peak soon after the band's last one is masked by it; a peak
    // placed at or before that one's frame counts as the nearest distance.
    const int frame = m_onsetPosition / m_params.hopSize;
    const int distance = frame - band.lastFrame;
    const float value = (0.8f * rise + centre) * 0.5f;
    if (distance <= m_params.maskingLength)
    {
        const float masking = distance >= 1 ? m_maskingTable[distance - 1] : 1.0f;
        if (masking * band.lastValue > value)
            return 0.0f;
    }

    band.lastValue = value;
    band.lastFrame = frame;
    band.lastHeight = centre;
    if (ratio > 1.0f)
    {
        band.acceptedRiseSum += rise;
        ++band.acceptedCount;
    }
    return value;
}

float COnsetTrackingIntern::findOnsetPosition(float fCentre, float fLastHeight)
{
    const int searchFrames = m_params.searchFrames;
    std::int32_t position = m_positions[searchFrames];
    float peak = 0.0f;
    float loudness = 0.0f;
    if (m_numOfBands == 1)
    {
        float steepest = 0.0f;
        for (int i = 0; i < searchFrames; ++i)
        {
            peak = std::max(peak, m_amplitudes[i]);
            const float rise = i >= 1 ? m_amplitudes[i] - m_amplitudes[i - 1] : 0.0f;
            if (rise > steepest)
            {
                steepest = rise;
                position = m_positions[i];
            }
        }
        loudness = (fLastHeight / (fCentre + 1e-12f)) * (peak / m_lastOnsetPeakAmplitude);
    }
    else
    {
        // With several bands the steepest rise itself is the peak amplitude.
        for (int i = 1; i < searchFrames; ++i)
        {
            const float rise = m_amplitudes[i] - m_amplitudes[i - 1];
            if (rise > peak)
            {
                peak = rise;
                position = m_positions[i];
            }
        }
    }
    m_onsetPosition = position;
    m_peakAmplitude = peak;
    return loudness;
}

int COnsetTrackingIntern::writeOnset(float fTotalStrength, float fRatioSum)
{
    const int count = m_onsets.CBeatMarks::getNumOfMarks();
    const float lastValue = m_onsets.getValue(count - 1);
    const int lastPosition = m_onsets.getLastPosition();
    const float strength = m_mode == 1 ? 1.0f - std::exp(-(fRatioSum * fTotalStrength)) : fTotalStrength;
    if (m_mode == 1 && lastPosition > 0 && m_onsetPosition - lastPosition < m_params.mergeDistance)
    {
        if (strength <= lastValue)
            return kBeatSuccess;
        m_onsets.removeLast();
    }
    const int status = m_onsets.addOnset(m_onsetPosition, strength);
    if (status == kBeatSuccess)
        m_lastOnsetPeakAmplitude = m_peakAmplitude;
    return status;
}
