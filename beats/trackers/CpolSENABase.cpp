/*
 * Carries a stream from audio to a row of tracked beats, leaving the tracker-specific decisions to
 * virtual calls. process checks a block and hands it on in pieces; later a finish or
 * setAnalysisData supplies the hypotheses, from which trackBeats runs the beat tracker. That
 * tracker reads the onset tracker's list and leaves its beats in m_beats, while m_hypotheses and
 * m_exponent keep the copy it is reloaded from. m_finished gates export and tracking, and
 * m_tracked also gates the beat count.
 */
#include "beats/trackers/CpolSENABase.h"

#include "beats/base/StatusCodes.h"
#include "beats/beattrack/CBeatTrack.h"
#include "beats/trackers/BlockPieces.h"
#include "beats/trackers/ResultFill.h"
#include "beats/trackers/TrackerArguments.h"

#include <algorithm>

namespace
{
constexpr int kReservedMarks = 8192;
constexpr int kMinOnsetsToTrack = 7;
constexpr float kLearningStrengthWeight = 0.0f;
} // namespace

// The channel count must not be negative here: the cast to size_t would turn it into an enormous
// vector size.
CpolSENABase::CpolSENABase(int iSampleRate, int iNumOfChannels, const Settings& settings)
    : m_sampleRate(iSampleRate), m_numOfChannels(iNumOfChannels), m_settings(settings),
      m_pieceChannels(static_cast<std::size_t>(iNumOfChannels)), m_averageTempo(settings.tempoBinWidth)
{
    m_beats.reserve(kReservedMarks);
}

// Hands over whatever the factory left in the raw pointer, whatever the status, so the caller must
// check the status before using pOnsets.
int CpolSENABase::createOnsetTracking(std::unique_ptr<COnsetTracking>& pOnsets, int iSampleRate, int iNumOfChannels)
{
    COnsetTracking* onsets = nullptr;
    const int status = COnsetTracking::createInstance(onsets, iSampleRate, iNumOfChannels, 0, 1, nullptr, 0);
    pOnsets.reset(onsets);
    return status;
}

int CpolSENABase::process(float** ppfInput, int iNumOfFrames)
{
    if (checkInput(ppfInput, m_numOfChannels, iNumOfFrames) != kBeatSuccess)
        return kBeatInvalidArgument;
    // Comes after the argument check, so a malformed block answers kBeatInvalidArgument even once
    // the input is closed.
    if (!isTakingInput())
        return kBeatNotReady;
    // The sum needs the 64-bit stream count: 2147483000 frames taken plus a block of 1000 would
    // pass the int32 limit of 2147483647. The block is refused whole, before a piece of it is
    // processed.
    if (checkStreamLength(getStreamFrames(), iNumOfFrames) != kBeatSuccess)
        return kBeatInvalidArgument;
    return guarded(kBeatFailureCodes, [&] {
        forEachPiece(ppfInput, iNumOfFrames, m_settings.maxPieceFrames, m_pieceChannels,
                     [&](float** ppfPiece, int iPieceFrames) { processPiece(ppfPiece, iPieceFrames); });
        return kBeatSuccess;
    });
}

CBeatTrackIf& CpolSENABase::buildBeatTracker(float fTempo)
{
    CBeatTrackIf* beatTrack = nullptr;
    CBeatTrack::createInstance(beatTrack, m_onsetTracking.get()->getOnsetList(), &m_beats, fTempo, m_sampleRate);
    m_beatTrack.reset(beatTrack);
    return *beatTrack;
}

// The beat tracker must already be built, as it is dereferenced unchecked. The learning weight of
// 0 is still set on return, so kTrackingStrengthWeight has to be set before beats are tracked.
void CpolSENABase::learnHypotheses()
{
    // Onsets are grouped at the flush, so learning before it would work on an unfinished list.
    m_onsetTracking.get()->flush();
    CBeatTrackIf& beatTrack = *m_beatTrack.get();
    beatTrack.setStrengthWeight(kLearningStrengthWeight);
    beatTrack.setTempoDependentSmoothing(1);
    beatTrack.adaptHypotheses();
    beatTrack.adaptHypotheses();
    BeatTrackHypothesis* learnt = nullptr;
    beatTrack.getHypotheses(&learnt, &m_exponent);
    // The array belongs to the beat tracker; the copy lets trackBeats and setTempo load the same
    // hypotheses again later.
    std::copy_n(learnt, kNumOfHypotheses, m_hypotheses);
    // Learning leaves its beats behind; only tracking makes the row.
    m_beats.clear();
}

void CpolSENABase::forgetTracking()
{
    m_onsetTracking.get()->getOnsetList()->clear();
    m_onsetTracking.get()->reset();
    m_beats.clear();
    // Before the first finish, import or setTempo there may be no beat tracker to put back.
    if (m_beatTrack.get() != nullptr)
        reloadBeatTracker(0.0f, m_hypotheses, m_exponent);
    m_finished = 0;
    m_tracked = 0;
    m_tempo = 0.0f;
}

void CpolSENABase::makeBeatTracker()
{
    if (m_beatTrack.get() == nullptr)
        buildBeatTracker(m_tempo);
}

void CpolSENABase::reloadBeatTracker(float fTempo, const BeatTrackHypothesis* pHypotheses, float fExponent)
{
    m_beatTrack.get()->init(fTempo, pHypotheses, fExponent, m_settings.reloadStart, false);
}

int CpolSENABase::initBeatTracker(float fGain, int iStartPosition)
{
    CBeatTrackIf& beatTrack = *m_beatTrack.get();
    // Only a gain of exactly 0 takes the plain initialisation, and only that one follows the
    // snapToOnset setting.
    if (fGain != 0.0f)
        return beatTrack.initWithGain(m_tempo, fGain, m_hypotheses, m_exponent, iStartPosition);
    return beatTrack.init(m_tempo, m_hypotheses, m_exponent, iStartPosition, m_settings.snapToOnset);
}

int CpolSENABase::getAnalysisData(BeatMark** ppOnsets, int* piNumOfOnsets, BeatTrackHypothesis** ppHypotheses,
                                  int* piNumOfHypotheses, float* pfExponent, int* piDownbeatPosition, int* piBarLength)
{
    if (checkAnalysisOutputs(ppOnsets, piNumOfOnsets, ppHypotheses, piNumOfHypotheses, pfExponent) != kBeatSuccess)
        return kBeatInvalidArgument;
    *piNumOfHypotheses = kNumOfHypotheses;
    // The hypothesis count is already written at this point, so a caller answered kBeatNotReady
    // still receives 7.
    if (m_finished == 0)
        return kBeatNotReady;
    *ppOnsets = m_onsetTracking.get()->getOnsetMarks();
    *piNumOfOnsets = m_onsetTracking.get()->getNumOfOnsets();
    *ppHypotheses = m_hypotheses;
    *pfExponent = m_exponent;
    // Locals give getBarData valid references even when the caller passes null for either bar
    // output.
    int downbeatPosition = 0;
    int barLength = 0;
    getBarData(downbeatPosition, barLength);
    if (piDownbeatPosition != nullptr)
        *piDownbeatPosition = downbeatPosition;
    if (piBarLength != nullptr)
        *piBarLength = barLength;
    return kBeatSuccess;
}

int CpolSENABase::setAnalysisData(const BeatMark* pOnsets, int iNumOfOnsets, const BeatTrackHypothesis* pHypotheses,
                                  int iNumOfHypotheses, float fExponent, int iDownbeatPosition, int iBarLength)
{
    // Both checks run before anything is changed, so refused data leaves the current analysis
    // intact.
    if (checkAnalysisData(pOnsets, iNumOfOnsets, pHypotheses, iNumOfHypotheses, fExponent) != kBeatSuccess ||
        checkBarData(iDownbeatPosition, iBarLength) != kBeatSuccess)
        return kBeatInvalidArgument;
    return guarded(kBeatFailureCodes, [&] {
        makeBeatTracker();
        if (m_onsetTracking.get()->getOnsetList()->setMarks(pOnsets, iNumOfOnsets) != kBeatSuccess)
            return kBeatOutOfMemory;
        reloadBeatTracker(m_tempo, pHypotheses, fExponent);
        BeatTrackHypothesis* loaded = nullptr;
        // Reads the hypotheses back from the beat tracker instead of copying pHypotheses, so the
        // stored set is the one the tracker holds after loading.
        m_beatTrack.get()->getHypotheses(&loaded, &m_exponent);
        std::copy_n(loaded, kNumOfHypotheses, m_hypotheses);
        setBarData(iDownbeatPosition, iBarLength);
        // Set only after the onsets, hypotheses and bar data are in place; a failure further up
        // leaves the flag as it was.
        m_finished = 1;
        m_beatTrack.get()->setStrengthWeight(kTrackingStrengthWeight);
        return kBeatSuccess;
    });
}

float CpolSENABase::getTempo()
{
    return m_tempo;
}

int CpolSENABase::setTempo(float fTempo)
{
    if (checkTempo(fTempo) != kBeatSuccess)
        return kBeatInvalidArgument;
    return guarded(kBeatFailureCodes, [&] {
        makeBeatTracker();
        // Assigned after the beat tracker exists, so running out of memory while building it keeps
        // the old tempo.
        m_tempo = fTempo;
        reloadBeatTracker(fTempo, m_hypotheses, m_exponent);
        return kBeatSuccess;
    });
}

int CpolSENABase::trackBeats(float fGain, int iStartPosition, bool bAnchorAtStart, bool bTempoDependentSmoothing)
{
    // Six onsets return here with success and the earlier row untouched; seven are enough to go
    // on.
    if (m_finished == 0 || m_onsetTracking.get()->getNumOfOnsets() < kMinOnsetsToTrack)
        return kBeatSuccess;
    return guarded(kBeatFailureCodes, [&] {
        makeBeatTracker();
        // Set before any beat is found, so a run that finds no onset to start from still counts as
        // tracked, with an empty row.
        m_tracked = 1;
        int start = iStartPosition;
        bool anchor = bAnchorAtStart;
        chooseStart(start, anchor);

        CBeatTrackIf& beatTrack = *m_beatTrack.get();
        m_beats.clear();
        // No onset at or after the start: nothing to track from it, and the
        // row stays empty.
        if (initBeatTracker(fGain, start) == kBeatSuccess)
        {
            beatTrack.setTempoDependentSmoothing(bTempoDependentSmoothing ? 1 : 0);
            beatTrack.trackBackward();
            // Anchored, the backward beats stay and tracking restarts from
            // the start; otherwise the backward pass only brought the
            // hypotheses to the first beat.
            if (anchor)
                initBeatTracker(fGain, start);
            else
                m_beats.clear();
            beatTrack.trackForward();
        }
        // Runs even when the start was refused, so whatever is derived from row 0 follows the now
        // empty row.
        afterTracking();
        return kBeatSuccess;
    });
}

float CpolSENABase::findAverageTempo()
{
    BeatMark* marks = nullptr;
    m_beats.getMarks(&marks);
    return m_averageTempo.find(marks, m_beats.getNumOfMarks());
}

int CpolSENABase::getNumOfBeats(int iRow)
{
    CBeatMarks* row = findRow(iRow);
    return m_finished != 0 && m_tracked != 0 && row != nullptr ? row->getNumOfMarks() : 0;
}

int CpolSENABase::getBeat(BeatPosition* pBeat, int iIndex, int iRow)
{
    // getNumOfBeats answers 0 for an unknown row or before tracking, which refuses every index and
    // keeps findRow below from returning null. With 4 marks, indices 0 to 3 pass.
    if (pBeat == nullptr || iIndex < 0 || iIndex >= getNumOfBeats(iRow))
        return kBeatInvalidArgument;
    BeatMark* marks = nullptr;
    findRow(iRow)->getMarks(&marks);
    *pBeat = BeatPosition{marks[iIndex].position, marks[iIndex].tempo, marks[iIndex].weight};
    return kBeatSuccess;
}

int CpolSENABase::getResult(CpolSENAResultIf* pResult, int iRow)
{
    CBeatMarks* row = findRow(iRow);
    // Unlike getNumOfBeats, which answers 0, an unknown row is an error here; an untracked one is
    // not refused.
    if (pResult == nullptr || row == nullptr)
        return kBeatInvalidArgument;
    return guarded(kBeatFailureCodes, [&] {
        BeatMark* marks = nullptr;
        row->getMarks(&marks);
        fillResult(*pResult, *this, iRow, marks, m_sampleRate);
        return kBeatSuccess;
    });
}
