#include "beats/trackers/CpolSENA.h"

#include "beats/base/StatusCodes.h"
#include "beats/tempo/CDaLoopa.h"
#include "beats/trackers/BlockPieces.h"
#include "beats/trackers/GrowingBuffer.h"
#include "dsp/signal/MonoMix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace
{
constexpr int kBufferSeconds = 24;
// Fewer samples give the pre-estimator too few frames for a period.
constexpr int kMinSamplesToEstimate = 4096;
// Tempi the tracker doubles or halves: below the beat tracker's reach on one
// side, a likely double time on the other.
constexpr float kSlowTempo = 55.0f;
constexpr float kFastTempo = 150.0f;
// The beat periods overrule the estimate when they disagree by more.
constexpr float kTempoTolerance = 0.06f;
// The gain of the tracking run that checks the estimate.
constexpr float kCheckGain = 1.1f;

constexpr int kEstimatorBands = 3;
constexpr int kEstimatorFftSize = 2048;
constexpr int kEstimatorHop = 256;

float doubleIfSlow(float fTempo)
{
    return fTempo <= kSlowTempo ? 2.0f * fTempo : fTempo;
}

float halveIfFast(float fTempo)
{
    return fTempo > kFastTempo ? 0.5f * fTempo : fTempo;
}
} // namespace

float CpolSENA::estimateTempo(const float* pfAudio, int iNumOfSamples, int iSampleRate)
{
    CDaLoopa* raw = nullptr;
    if (CDaLoopa::createInstance(raw, kEstimatorBands, kEstimatorFftSize, kEstimatorHop, iNumOfSamples, iSampleRate) !=
        kBeatSuccess)
        return 0.0f;
    std::unique_ptr<CDaLoopa> loopa(raw);
    loopa->analyse(pfAudio);
    return loopa->getTempo();
}

CpolSENA::CpolSENA(int iSampleRate, int iNumOfChannels, TempoEstimator estimate)
    : CpolSENABase(
          iSampleRate, iNumOfChannels,
          Settings{.reloadStart = 0, .snapToOnset = false, .tempoBinWidth = 5.0f, .maxPieceFrames = kLargestPiece}),
      m_capacity(kBufferSeconds * iSampleRate), m_estimate(estimate), m_beatPeriods(iSampleRate)
{
    startGrowingBuffer(m_buffer, m_capacity);
}

int CpolSENA::createInstance(CpolSENA_If*& pInstance, int iSampleRate, int iNumOfChannels, TempoEstimator estimate)
{
    pInstance = nullptr;
    // The buffer's size is counted in 64 bits: 24 R overflows an int from
    // about 89 MHz.
    if (std::int64_t{kBufferSeconds} * iSampleRate > std::numeric_limits<int>::max())
        return kBeatInvalidArgument;
    std::unique_ptr<COnsetTracking> onsetTracking;
    if (const int status = createOnsetTracking(onsetTracking, iSampleRate, iNumOfChannels); status != kBeatSuccess)
        return status;
    auto* tracker = new CpolSENA(iSampleRate, iNumOfChannels, estimate);
    tracker->m_onsetTracking.reset(onsetTracking.release());
    pInstance = tracker;
    return kBeatSuccess;
}

int CpolSENA::reset()
{
    return guarded(kBeatFailureCodes, [&] {
        // The finish released the buffer; new input needs it back.
        if (isBufferReleased())
            startGrowingBuffer(m_buffer, m_capacity);
        forgetTracking();
        m_trimmed = 0;
        m_buffered = 0;
        m_bufferStart = 0;
        m_streamFrames = 0;
        return kBeatSuccess;
    });
}

void CpolSENA::processPiece(float** ppfPiece, int iNumOfFrames)
{
    bufferPiece(ppfPiece, iNumOfFrames);
    m_onsetTracking.get()->process(ppfPiece, iNumOfFrames);
    m_streamFrames += iNumOfFrames;
    if (m_trimmed == 0 && m_onsetTracking.get()->getNumOfOnsets() > 0)
        trimAtFirstOnset();
}

void CpolSENA::bufferPiece(float** ppfPiece, int iNumOfFrames)
{
    if (m_buffered + iNumOfFrames < m_capacity)
    {
        reserveFrames(m_buffer, m_buffered + iNumOfFrames, m_capacity);
        sumChannels(m_buffer.data + m_buffered, ppfPiece, m_numOfChannels, 0, iNumOfFrames);
        m_buffered += iNumOfFrames;
        return;
    }
    if (m_trimmed != 0 && m_buffered == m_capacity)
        return;
    // A piece is far shorter than the buffer, so the samples kept and the
    // piece fill it exactly.
    reserveFrames(m_buffer, m_capacity, m_capacity);
    const int drop = iNumOfFrames - std::max(m_capacity - m_buffered, 0);
    const int keep = m_buffered - drop;
    std::memmove(m_buffer.data, m_buffer.data + drop, static_cast<std::size_t>(keep) * sizeof(float));
    m_bufferStart += drop;
    sumChannels(m_buffer.data + keep, ppfPiece, m_numOfChannels, 0, iNumOfFrames);
    m_buffered = m_capacity;
}

void CpolSENA::trimAtFirstOnset()
{
    const std::int64_t first = m_onsetTracking.get()->getOnsetMarks()[0].position;
    // An onset reported after its samples left a full buffer would give a
    // negative cut.
    const auto cut = static_cast<int>(std::clamp<std::int64_t>(first - m_bufferStart, 0, m_buffered));
    std::memmove(m_buffer.data, m_buffer.data + cut, static_cast<std::size_t>(m_buffered - cut) * sizeof(float));
    m_buffered -= cut;
    m_bufferStart += cut;
    m_trimmed = 1;
}

int CpolSENA::finishProcessing(bool bEstimateTempo)
{
    // The buffered count would claim samples that are gone.
    if (isBufferReleased())
        return kBeatNotReady;
    return guarded(kBeatFailureCodes, [&] {
        const bool estimate = bEstimateTempo && m_buffered >= kMinSamplesToEstimate;
        const float tempo = estimate ? doubleIfSlow(m_estimate(m_buffer.data, m_buffered, m_sampleRate)) : 0.0f;

        // Built before anything changes so that running out of memory leaves
        // the input open.
        CBeatTrackIf& beatTrack = buildBeatTracker(tempo);
        m_tempo = tempo;
        // Without a tempo asked for, the audio is of no more use; asked for
        // one with too few samples, it stays for more input.
        if (estimate || !bEstimateTempo)
            m_buffer.reset();
        learnHypotheses();

        m_finished = 1;
        m_tempo = halveIfFast(m_tempo);
        const float beatPeriodTempo = halveIfFast(findBeatPeriodTempo());
        if (m_tempo > 0.0f && beatPeriodTempo > 0.0f)
        {
            if (std::abs(m_tempo - beatPeriodTempo) / m_tempo > kTempoTolerance)
                m_tempo = beatPeriodTempo;
            m_tempo = doubleIfSlow(m_tempo);
        }
        beatTrack.setStrengthWeight(kTrackingStrengthWeight);
        return kBeatSuccess;
    });
}

float CpolSENA::findBeatPeriodTempo()
{
    trackBeats(kCheckGain, 0, false, true);
    BeatMark* marks = nullptr;
    m_beats.getMarks(&marks);
    return m_beatPeriods.findTempo(marks, m_beats.getNumOfMarks());
}

bool CpolSENA::isTempoEstimateReady()
{
    return m_buffered == m_capacity;
}

float CpolSENA::getTempoEstimate()
{
    if (isBufferReleased())
        return m_tempo;
    try
    {
        m_tempo = m_buffered < kMinSamplesToEstimate ? 0.0f : m_estimate(m_buffer.data, m_buffered, m_sampleRate);
    }
    catch (const std::bad_alloc&)
    {
        // The stored tempo stands.
    }
    return m_tempo;
}

void CpolSENA::getBarData(int& iDownbeatPosition, int& iBarLength) const
{
    iDownbeatPosition = 0;
    iBarLength = 0;
}

int CpolSENA::checkBarData(int /*iDownbeatPosition*/, int /*iBarLength*/) const
{
    return kBeatSuccess;
}
