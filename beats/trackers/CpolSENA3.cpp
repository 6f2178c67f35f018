#include "beats/trackers/CpolSENA3.h"

#include "beats/bars/MarksPerBar.h"
#include "beats/base/StatusCodes.h"
#include "beats/beattrack/GridFit.h"
#include "beats/beattrack/NearestMark.h"
#include "beats/trackers/BlockPieces.h"
#include "beats/trackers/TrackerArguments.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr int kReservedMarks = 8192;
// The bar analysis takes its audio in pieces of at most this many frames.
constexpr int kBarAnalysisPiece = 1024;
constexpr int kMinOnsetsToFinish = 4;

// Halves the tempo while it is above high and doubles it while below low; a
// tempo that is not positive and finite becomes 0.
float foldTempo(float fTempo, float fLow, float fHigh)
{
    if (!(fTempo > 0.0f) || !std::isfinite(fTempo))
        return 0.0f;
    while (fTempo > fHigh)
        fTempo *= 0.5f;
    while (fTempo < fLow)
        fTempo *= 2.0f;
    return fTempo;
}
} // namespace

CpolSENA3::CpolSENA3(int iSampleRate, int iNumOfChannels, float fWindowInS)
    : CpolSENABase(iSampleRate, iNumOfChannels,
                   Settings{.reloadStart = 1,
                            .snapToOnset = true,
                            .tempoBinWidth = 10.0f,
                            .maxPieceFrames = std::min(
                                kLargestPiece, static_cast<int>(0.5f * fWindowInS * static_cast<float>(iSampleRate)))}),
      m_bufferCapacity(static_cast<int>(1.5f * fWindowInS * static_cast<float>(iSampleRate))),
      m_buffer(m_bufferCapacity, kBarAnalysisPiece), m_window(fWindowInS), m_windowHundredth(fWindowInS * 0.01f),
      m_windowFrames(static_cast<int>(static_cast<float>(iSampleRate) * fWindowInS)),
      m_bufferLimit(1.5f * fWindowInS * static_cast<float>(iSampleRate)),
      m_hopFrames(static_cast<int>(static_cast<float>(iSampleRate) * (fWindowInS - m_windowHundredth)))
{
    m_grid.reserve(kReservedMarks);
}

int CpolSENA3::createInstance(CpolSENA_If*& pInstance, int iSampleRate, int iNumOfChannels, float fWindowInS,
                              CDownbeatIf* pBarAnalysis)
{
    pInstance = nullptr;
    std::unique_ptr<CDownbeatIf> barAnalysis(pBarAnalysis);
    if (!fitsBuffer(iSampleRate, fWindowInS))
        return kBeatInvalidArgument;
    std::unique_ptr<COnsetTracking> onsetTracking;
    if (const int status = createOnsetTracking(onsetTracking, iSampleRate, iNumOfChannels); status != kBeatSuccess)
        return status;
    // Every piece must move the buffer on, or it would never hop.
    if (0.5f * fWindowInS * static_cast<float>(iSampleRate) < 1.0f)
        return kBeatInvalidArgument;

    auto* tracker = new CpolSENA3(iSampleRate, iNumOfChannels, fWindowInS);
    tracker->m_barAnalysis.reset(barAnalysis.release());
    tracker->m_onsetTracking.reset(onsetTracking.release());
    pInstance = tracker;
    return kBeatSuccess;
}

bool CpolSENA3::fitsBuffer(int iSampleRate, float fWindowInS)
{
    // In the float arithmetic the constructor uses.
    return 2.0f * fWindowInS * static_cast<float>(iSampleRate) + 1.5f < 2147483648.0f;
}

int CpolSENA3::reset()
{
    forgetTracking();
    m_barAnalysis.get()->reset();
    m_barAnalysisHoldsOldOnsets = true;
    m_grid.clear();
    m_buffered = 0;
    m_bufferStart = 0;
    m_best = DownbeatResult{};
    m_gridTempo = 0.0f;
    return kBeatSuccess;
}

void CpolSENA3::processPiece(float** ppfPiece, int iNumOfFrames)
{
    m_onsetTracking.get()->process(ppfPiece, iNumOfFrames);

    // New frames go after the buffered ones, whether or not the buffer hops
    // first: a hop only moves the buffer's start.
    const int end = m_bufferStart + m_buffered;
    if (static_cast<double>(m_buffered + iNumOfFrames) <= m_bufferLimit)
    {
        m_buffer.writeSums(end, ppfPiece, m_numOfChannels, iNumOfFrames);
        m_buffered += iNumOfFrames;
        return;
    }
    analyseWindow(m_windowFrames);
    const int start = m_bufferStart + m_hopFrames;
    m_buffer.writeSums(end, ppfPiece, m_numOfChannels, iNumOfFrames);
    m_bufferStart = start;
    m_buffered = end + iNumOfFrames - start;
}

void CpolSENA3::analyseWindow(int iNumOfFrames)
{
    CDownbeatIf& bars = *m_barAnalysis.get();
    COnsetTracking& onsets = *m_onsetTracking.get();
    // Onsets that could not be handed over would leave the previous ones in
    // the analysis.
    const int numOfOnsets = onsets.getNumOfOnsets();
    if (bars.setOnsets(onsets.getOnsetMarks(), numOfOnsets) != kBeatSuccess)
        return;
    // So does an empty list, which the bar analysis takes as nothing to
    // change: after a reset, until the new input has onsets, it still holds
    // the earlier input's, and a window would be analysed over them.
    if (numOfOnsets > 0)
        m_barAnalysisHoldsOldOnsets = false;
    if (m_barAnalysisHoldsOldOnsets)
        return;
    if (bars.setRange(m_bufferStart, iNumOfFrames) != kBeatSuccess)
        return;
    for (int offset = 0; offset < iNumOfFrames; offset += kBarAnalysisPiece)
    {
        const int count = std::min(kBarAnalysisPiece, iNumOfFrames - offset);
        float* piece = m_buffer.read(m_bufferStart + offset, count);
        bars.process(&piece, count);
    }
    DownbeatResult result{};
    if (bars.analyse() != kBeatSuccess || bars.getResult(&result) != kBeatSuccess)
        return;

    float barConfidence = result.fBarConfidence;
    if (m_preferQuadruple != 0 && result.iBeatsPerBar % 4 == 0)
        barConfidence *= 1.5f;
    if (result.fDownbeatConfidence * barConfidence <= m_best.fDownbeatConfidence * m_best.fBarConfidence)
        return;
    m_best = result;
    m_best.fBarConfidence = barConfidence;
    m_tempo = result.iBarLength > 0 ? static_cast<float>(result.iBeatsPerBar) * 60.0f *
                                          static_cast<float>(m_sampleRate) / static_cast<float>(result.iBarLength)
                                    : 0.0f;
}

int CpolSENA3::finishProcessing(bool bEstimateTempo)
{
    if (m_finished != 0)
        return kBeatNotReady;
    return guarded(kBeatFailureCodes, [&] {
        // A finish that comes too early keeps collecting, so the buffered
        // frames stay as they are.
        if (m_buffered > static_cast<double>(static_cast<float>(m_sampleRate) * m_window) || m_bufferStart == 0)
            analyseWindow(std::min(m_buffered, m_windowFrames));
        COnsetTracking& onsets = *m_onsetTracking.get();
        if (onsets.getNumOfOnsets() < kMinOnsetsToFinish)
            return kBeatSuccess;

        m_startPosition = m_best.iDownbeatPosition;
        m_tempo = 0.0f;
        if (m_best.iBarLength > 0 && bEstimateTempo)
            m_tempo = foldTempo(static_cast<float>(m_sampleRate) * 60.0f / static_cast<float>(m_best.iBarLength) *
                                    static_cast<float>(m_best.iBeatsPerBar),
                                65.0f, 165.0f);

        // Built before the flush so that running out of memory leaves the
        // input open.
        CBeatTrackIf& beatTrack = buildBeatTracker(m_tempo);
        learnHypotheses();

        m_finished = 1;
        beatTrack.setStrengthWeight(kTrackingStrengthWeight);
        m_grid.clear();
        // The bar analysis has had its last window: the buffered audio (most
        // of a long file's tracker) is not read again.
        m_buffer.release();
        return kBeatSuccess;
    });
}

bool CpolSENA3::isTempoEstimateReady()
{
    return m_best.iBarLength != 0;
}

float CpolSENA3::getTempoEstimate()
{
    m_tempo = foldTempo(m_tempo, 65.0f, 180.0f);
    return m_tempo;
}

void CpolSENA3::getBarData(int& iDownbeatPosition, int& iBarLength) const
{
    iDownbeatPosition = m_best.iDownbeatPosition;
    iBarLength = m_best.iBarLength;
}

int CpolSENA3::checkBarData(int iDownbeatPosition, int iBarLength) const
{
    return ::checkBarData(iDownbeatPosition, iBarLength);
}

void CpolSENA3::setBarData(int iDownbeatPosition, int iBarLength)
{
    m_best.iDownbeatPosition = iDownbeatPosition;
    m_best.iBarLength = iBarLength;
}

void CpolSENA3::chooseStart(int& iStartPosition, bool& bAnchorAtStart)
{
    if (iStartPosition == 0)
    {
        iStartPosition = m_best.iDownbeatPosition;
        bAnchorAtStart = bAnchorAtStart || iStartPosition != 0;
    }
    m_startPosition = iStartPosition;
}

void CpolSENA3::afterTracking()
{
    m_grid.clear();
    m_gridTempo = 0.0f;
    BeatMark* marks = nullptr;
    m_beats.getMarks(&marks);
    const int count = m_beats.getNumOfMarks();
    GridFit fit{};
    if (!fitGrid(marks, count, getAverageTempo(0), m_sampleRate, m_startPosition, fit))
        return;
    m_gridTempo = fit.tempo;
    writeGrid(m_grid, fit, marks[count - 1].position);
}

CBeatMarks* CpolSENA3::findRow(int iRow)
{
    return iRow == 0 ? &m_beats : iRow == 1 ? &m_grid : nullptr;
}

int CpolSENA3::findStartMark(CBeatMarks& row) const
{
    BeatMark* marks = nullptr;
    row.getMarks(&marks);
    return scanToNearestMark(marks, row.getNumOfMarks(), 0, m_startPosition);
}

float CpolSENA3::getAverageTempo(int iRow)
{
    if (iRow == 1)
        return m_gridTempo;
    return iRow == 0 ? findAverageTempo() : 0.0f;
}

int CpolSENA3::getBeatsPerBar(int iRow)
{
    CBeatMarks* row = findRow(iRow);
    if (m_finished == 0 || row == nullptr || row->getNumOfMarks() == 0)
        return 0;
    BeatMark* marks = nullptr;
    row->getMarks(&marks);
    const int first = findStartMark(*row);
    // From the bar's first mark on, so that only a later mark nearer to the
    // bar's end counts.
    const int last =
        scanToNearestMark(marks, row->getNumOfMarks(), first, std::int64_t{marks[first].position} + m_best.iBarLength);
    return reduceMarksPerBar(last - first);
}

int CpolSENA3::getFirstDownbeatIndex(int iBeatsPerBar, int iRow)
{
    CBeatMarks* row = findRow(iRow);
    if (m_finished == 0 || row == nullptr || row->getNumOfMarks() == 0)
        return 0;
    const int beatsPerBar = iBeatsPerBar == 0 ? getBeatsPerBar(iRow) : iBeatsPerBar;
    if (beatsPerBar == 0)
        return 0;
    return findStartMark(*row) % beatsPerBar;
}

int CpolSENA3::setPreferQuadrupleMeter(bool bPrefer)
{
    m_preferQuadruple = bPrefer ? 1 : 0;
    return m_preferQuadruple;
}
