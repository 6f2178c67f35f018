#include "beats/trackers/CpolSENA.h"

#include "beats/beattrack/CBeatTrack.h"
#include "beats/tempo/CDaLoopa.h"
#include "beats/trackers/BlockPieces.h"
#include "beats/trackers/GrowingBuffer.h"
#include "beats/trackers/ResultFill.h"
#include "beats/trackers/StatusCodes.h"
#include "beats/trackers/TrackerArguments.h"
#include "dsp/MonoMix.h"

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
constexpr int kReservedMarks = 8192;
// Fewer samples give the pre-estimator too few frames for a period.
constexpr int kMinSamplesToEstimate = 4096;
constexpr int kMinOnsetsToTrack = 7;
constexpr int kMarksPerBar = 8;
constexpr float kLearningStrengthWeight = 0.0f;
constexpr float kTrackingStrengthWeight = 0.05f;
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
    if (CDaLoopa::createInstance(raw, kEstimatorBands, kEstimatorFftSize, kEstimatorHop, iNumOfSamples,
                                 iSampleRate) != kBeatSuccess)
        return 0.0f;
    std::unique_ptr<CDaLoopa> loopa(raw);
    loopa->analyse(pfAudio);
    return loopa->getTempo();
}

CpolSENA::CpolSENA(int iSampleRate, int iNumOfChannels, TempoEstimator estimate)
    : m_sampleRate(iSampleRate), m_numOfChannels(iNumOfChannels), m_capacity(kBufferSeconds * iSampleRate),
      m_estimate(estimate), m_beatPeriods(iSampleRate), m_pieceChannels(static_cast<std::size_t>(iNumOfChannels))
{
    startGrowingBuffer(m_buffer, m_capacity);
    m_beats.reserve(kReservedMarks);
}

int CpolSENA::createInstance(CpolSENA_If*& pInstance, int iSampleRate, int iNumOfChannels, TempoEstimator estimate)
{
    pInstance = nullptr;
    // The buffer's size is counted in 64 bits: 24 R overflows an int from
    // about 89 MHz.
    if (std::int64_t{kBufferSeconds} * iSampleRate > std::numeric_limits<int>::max())
        return kBeatInvalidArgument;
    COnsetTracking* onsets = nullptr;
    if (COnsetTracking::createInstance(onsets, iSampleRate, iNumOfChannels, 0, 1, nullptr, 0) != kBeatSuccess)
        return kBeatOutOfMemory;
    std::unique_ptr<COnsetTracking> onsetTracking(onsets);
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
        m_onsetTracking.get()->getOnsetList()->clear();
        m_beats.clear();
        m_onsetTracking.get()->reset();
        if (m_beatTrack.get() != nullptr)
            m_beatTrack.get()->init(0.0f, m_hypotheses, m_exponent, 0, false);
        m_finished = 0;
        m_trimmed = 0;
        m_tempo = 0.0f;
        m_buffered = 0;
        m_bufferStart = 0;
        m_streamFrames = 0;
        return kBeatSuccess;
    });
}

int CpolSENA::process(float** ppfInput, int iNumOfFrames)
{
    if (checkInput(ppfInput, m_numOfChannels, iNumOfFrames) != kBeatSuccess)
        return kBeatInvalidArgument;
    if (isBufferReleased())
        return kBeatNotReady;
    if (checkStreamLength(m_streamFrames, iNumOfFrames) != kBeatSuccess)
        return kBeatInvalidArgument;
    return guarded(kBeatFailureCodes, [&] {
        forEachPiece(ppfInput, iNumOfFrames, kLargestPiece, m_pieceChannels,
                     [&](float** ppfPiece, int iPieceFrames) { processPiece(ppfPiece, iPieceFrames); });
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
        COnsetTracking& onsets = *m_onsetTracking.get();
        CBeatTrackIf* beatTrack = nullptr;
        CBeatTrack::createInstance(beatTrack, onsets.getOnsetList(), &m_beats, tempo, m_sampleRate);
        m_beatTrack.reset(beatTrack);
        m_tempo = tempo;
        // Without a tempo asked for, the audio is of no more use; asked for
        // one with too few samples, it stays for more input.
        if (estimate || !bEstimateTempo)
            m_buffer.reset();
        onsets.flush();

        beatTrack->setStrengthWeight(kLearningStrengthWeight);
        beatTrack->setTempoDependentSmoothing(1);
        beatTrack->adaptHypotheses();
        beatTrack->adaptHypotheses();
        BeatTrackHypothesis* learnt = nullptr;
        beatTrack->getHypotheses(&learnt, &m_exponent);
        std::copy_n(learnt, kNumOfHypotheses, m_hypotheses);
        // Learning leaves its beats behind; only tracking makes the row.
        m_beats.clear();

        m_finished = 1;
        m_tempo = halveIfFast(m_tempo);
        const float beatPeriodTempo = halveIfFast(findBeatPeriodTempo());
        if (m_tempo > 0.0f && beatPeriodTempo > 0.0f)
        {
            if (std::abs(m_tempo - beatPeriodTempo) / m_tempo > kTempoTolerance)
                m_tempo = beatPeriodTempo;
            m_tempo = doubleIfSlow(m_tempo);
        }
        beatTrack->setStrengthWeight(kTrackingStrengthWeight);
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

int CpolSENA::getAnalysisData(BeatMark** ppOnsets, int* piNumOfOnsets, BeatTrackHypothesis** ppHypotheses,
                              int* piNumOfHypotheses, float* pfExponent, int* piDownbeatPosition, int* piBarLength)
{
    if (checkAnalysisOutputs(ppOnsets, piNumOfOnsets, ppHypotheses, piNumOfHypotheses, pfExponent) != kBeatSuccess)
        return kBeatInvalidArgument;
    *piNumOfHypotheses = kNumOfHypotheses;
    if (m_finished == 0)
        return kBeatNotReady;
    *ppOnsets = m_onsetTracking.get()->getOnsetMarks();
    *piNumOfOnsets = m_onsetTracking.get()->getNumOfOnsets();
    *ppHypotheses = m_hypotheses;
    *pfExponent = m_exponent;
    if (piDownbeatPosition != nullptr)
        *piDownbeatPosition = 0;
    if (piBarLength != nullptr)
        *piBarLength = 0;
    return kBeatSuccess;
}

int CpolSENA::setAnalysisData(const BeatMark* pOnsets, int iNumOfOnsets, const BeatTrackHypothesis* pHypotheses,
                              int iNumOfHypotheses, float fExponent, int /*iDownbeatPosition*/, int /*iBarLength*/)
{
    if (checkAnalysisData(pOnsets, iNumOfOnsets, pHypotheses, iNumOfHypotheses, fExponent) != kBeatSuccess)
        return kBeatInvalidArgument;
    return guarded(kBeatFailureCodes, [&] {
        makeBeatTracker();
        if (m_onsetTracking.get()->getOnsetList()->setMarks(pOnsets, iNumOfOnsets) != kBeatSuccess)
            return kBeatOutOfMemory;
        CBeatTrackIf& beatTrack = *m_beatTrack.get();
        beatTrack.init(m_tempo, pHypotheses, fExponent, 0, false);
        BeatTrackHypothesis* loaded = nullptr;
        beatTrack.getHypotheses(&loaded, &m_exponent);
        std::copy_n(loaded, kNumOfHypotheses, m_hypotheses);
        m_finished = 1;
        beatTrack.setStrengthWeight(kTrackingStrengthWeight);
        return kBeatSuccess;
    });
}

float CpolSENA::getTempo()
{
    return m_tempo;
}

int CpolSENA::setTempo(float fTempo)
{
    if (checkTempo(fTempo) != kBeatSuccess)
        return kBeatInvalidArgument;
    return guarded(kBeatFailureCodes, [&] {
        makeBeatTracker();
        m_tempo = fTempo;
        m_beatTrack.get()->init(fTempo, m_hypotheses, m_exponent, 0, false);
        return kBeatSuccess;
    });
}

void CpolSENA::makeBeatTracker()
{
    if (m_beatTrack.get() != nullptr)
        return;
    CBeatTrackIf* beatTrack = nullptr;
    CBeatTrack::createInstance(beatTrack, m_onsetTracking.get()->getOnsetList(), &m_beats, m_tempo, m_sampleRate);
    m_beatTrack.reset(beatTrack);
}

void CpolSENA::initBeatTracker(float fGain, int iStartPosition)
{
    CBeatTrackIf& beatTrack = *m_beatTrack.get();
    if (fGain != 0.0f)
        beatTrack.initWithGain(m_tempo, fGain, m_hypotheses, m_exponent, iStartPosition);
    else
        beatTrack.init(m_tempo, m_hypotheses, m_exponent, iStartPosition, false);
}

int CpolSENA::trackBeats(float fGain, int iStartPosition, bool bAnchorAtStart, bool bTempoDependentSmoothing)
{
    if (m_finished == 0 || m_onsetTracking.get()->getNumOfOnsets() < kMinOnsetsToTrack)
        return kBeatSuccess;
    return guarded(kBeatFailureCodes, [&] {
        makeBeatTracker();
        CBeatTrackIf& beatTrack = *m_beatTrack.get();
        initBeatTracker(fGain, iStartPosition);
        m_beats.clear();
        beatTrack.setTempoDependentSmoothing(bTempoDependentSmoothing ? 1 : 0);
        beatTrack.trackBackward();
        // Anchored, the backward beats stay and tracking restarts from the
        // start; otherwise the backward pass only brought the hypotheses to
        // the first beat.
        if (bAnchorAtStart)
            initBeatTracker(fGain, iStartPosition);
        else
            m_beats.clear();
        beatTrack.trackForward();
        return kBeatSuccess;
    });
}

int CpolSENA::getNumOfBeats(int /*iRow*/)
{
    return m_finished != 0 ? m_beats.getNumOfMarks() : 0;
}

float CpolSENA::getAverageTempo(int /*iRow*/)
{
    BeatMark* marks = nullptr;
    m_beats.getMarks(&marks);
    return m_averageTempo.find(marks, m_beats.getNumOfMarks());
}

int CpolSENA::getBeatsPerBar(int /*iRow*/)
{
    return kMarksPerBar;
}

int CpolSENA::getFirstDownbeatIndex(int iBeatsPerBar, int /*iRow*/)
{
    return m_finished != 0 ? m_beatTrack.get()->getBarPhase(iBeatsPerBar) : -1;
}

int CpolSENA::getBeat(BeatPosition* pBeat, int iIndex, int iRow)
{
    if (pBeat == nullptr || iIndex < 0 || iIndex >= getNumOfBeats(iRow))
        return kBeatInvalidArgument;
    BeatMark* marks = nullptr;
    m_beats.getMarks(&marks);
    *pBeat = BeatPosition{marks[iIndex].position, marks[iIndex].tempo, marks[iIndex].weight};
    return kBeatSuccess;
}

int CpolSENA::setPreferQuadrupleMeter(bool /*bPrefer*/)
{
    return kBeatSuccess;
}

int CpolSENA::getResult(CpolSENAResultIf* pResult, int iRow)
{
    if (pResult == nullptr)
        return kBeatInvalidArgument;
    return guarded(kBeatFailureCodes, [&] {
        BeatMark* marks = nullptr;
        m_beats.getMarks(&marks);
        fillResult(*pResult, *this, iRow, marks, m_sampleRate);
        return kBeatSuccess;
    });
}
