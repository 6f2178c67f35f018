#pragma once

#include "beats/bars/CDownbeatIf.h"
#include "beats/beattrack/CBeatTrackIf.h"
#include "beats/marks/CBeatMarks.h"
#include "beats/onsets/COnsetTracking.h"
#include "beats/tempo/TempoHistogram.h"
#include "beats/trackers/BlockRing.h"
#include "beats/trackers/CpolSENA_If.h"
#include "dsp/CScopedPtr.h"
#include "dsp/FloatArray.h"

#include <cstdint>
#include <vector>

// The bar-aware tracker. While audio arrives it finds onsets and, in windows
// of W seconds that start every 0.99 W seconds, lets the bar analysis
// estimate bar length, marks per bar and a downbeat, keeping the most
// convincing window. At the finish the bar gives the tempo and the beat
// tracker learns its hypotheses; trackBeats then tracks the beats (row 0)
// from the downbeat and fits a steady grid to them (row 1).
class CpolSENA3 final : public CpolSENA_If
{
public:
    // Builds a tracker around pBarAnalysis, which it owns from this call on,
    // also when it fails. kBeatOutOfMemory when the onset tracker cannot be
    // built; kBeatInvalidArgument for a window of which half holds no sample.
    // Raises std::bad_alloc.
    static int createInstance(CpolSENA_If*& pInstance, int iSampleRate, int iNumOfChannels, float fWindowInS,
                              CDownbeatIf* pBarAnalysis);

    // Whether two windows of fWindowInS seconds at iSampleRate, and so every
    // frame count taken from them (the buffer holds at most one and a half),
    // fit an int.
    static bool fitsBuffer(int iSampleRate, float fWindowInS);

    ~CpolSENA3() override = default;

    int reset() override;
    int process(float** ppfInput, int iNumOfFrames) override;
    int finishProcessing(bool bEstimateTempo) override;
    bool isTempoEstimateReady() override;
    float getTempoEstimate() override;
    int getAnalysisData(BeatMark** ppOnsets, int* piNumOfOnsets, BeatTrackHypothesis** ppHypotheses,
                        int* piNumOfHypotheses, float* pfExponent, int* piDownbeatPosition,
                        int* piBarLength) override;
    int setAnalysisData(const BeatMark* pOnsets, int iNumOfOnsets, const BeatTrackHypothesis* pHypotheses,
                        int iNumOfHypotheses, float fExponent, int iDownbeatPosition, int iBarLength) override;
    float getTempo() override;
    int setTempo(float fTempo) override;
    int trackBeats(float fGain, int iStartPosition, bool bAnchorAtStart, bool bTempoDependentSmoothing) override;
    int getNumOfBeats(int iRow) override;
    float getAverageTempo(int iRow) override;
    int getBeatsPerBar(int iRow) override;
    int getFirstDownbeatIndex(int iBeatsPerBar, int iRow) override;
    int getBeat(BeatPosition* pBeat, int iIndex, int iRow) override;
    int setPreferQuadrupleMeter(bool bPrefer) override;
    int getResult(CpolSENAResultIf* pResult, int iRow) override;

    static constexpr int kNumOfHypotheses = 7;

private:
    CpolSENA3(int iSampleRate, int iNumOfChannels, float fWindowInS);

    void processPiece(float** ppfPiece, int iNumOfFrames);
    // Lets the bar analysis look at the first iNumOfFrames buffered frames
    // and keeps its result when it is more convincing than the stored one.
    void analyseWindow(int iNumOfFrames);
    void makeBeatTracker();
    void initBeatTracker(float fGain, int iStartPosition);
    void fitSteadyGrid();
    // The row's list, or null for a row other than 0 and 1.
    CBeatMarks* findRow(int iRow);
    // The index of the row's mark nearest to the start position used.
    int findStartMark(CBeatMarks& row) const;

    float m_tempo = 0.0f;
    const int m_bufferCapacity; // trunc(1.5 W R)
    // Channel sums by stream position: the buffered frames stay where they
    // were written when the buffer hops. It holds the most the buffer ever
    // holds, the buffer limit of 1.5 W R frames (a window is analysed and
    // the buffer hops before a piece would pass it), in blocks taken as the
    // input reaches them, so that a short file at a high rate does not pay
    // for whole windows.
    BlockRing m_buffer;
    BeatTrackHypothesis m_hypotheses[kNumOfHypotheses] = {};
    float m_exponent = 1.0f;
    const float m_window;          // W, seconds
    const float m_windowHundredth; // W x 0.01
    std::int32_t m_finished = 0;
    std::int32_t m_tracked = 0;
    const int m_sampleRate;
    const int m_numOfChannels;
    // Derived from W and R once, so that every hop moves the buffer by the
    // same number of frames as the stream start of the buffer.
    const int m_windowFrames;   // trunc(R W)
    const float m_bufferLimit;  // 1.5 W R
    const int m_hopFrames;      // trunc(R (W - 0.01 W))
    const int m_maxPieceFrames; // the largest piece the buffer takes at once
    int m_buffered = 0;
    int m_bufferStart = 0; // stream position of the buffer's first frame
    int m_startPosition = 0; // where beat tracking was anchored
    CScopedPtr<CDownbeatIf> m_barAnalysis;
    // Set by a reset until the new input's onsets reach the bar analysis.
    bool m_barAnalysisHoldsOldOnsets = false;
    DownbeatResult m_best{0, 0.0f, 0, 0.0f, 8};
    float m_gridTempo = 0.0f;
    CBeatMarks m_rows[2];
    CScopedPtr<CBeatTrackIf> m_beatTrack;
    std::int32_t m_preferQuadruple = 0;
    CScopedPtr<COnsetTracking> m_onsetTracking;
    std::vector<float*> m_pieceChannels; // the caller's channels moved to a piece
    AverageTempo m_averageTempo{10.0f};
};
