#pragma once

#include "beats/bars/CDownbeatIf.h"
#include "beats/trackers/BlockRing.h"
#include "beats/trackers/CpolSENABase.h"

#include <cstdint>

// The bar-aware tracker. While audio arrives it finds onsets and, in windows
// of W seconds that start every 0.99 W seconds, lets the bar analysis
// estimate bar length, marks per bar and a downbeat, keeping the most
// convincing window. At the finish the bar gives the tempo and the beat
// tracker learns its hypotheses; trackBeats then tracks the beats (row 0)
// from the downbeat and fits a steady grid to them (row 1).
class CpolSENA3 final : public CpolSENABase
{
public:
    // Builds a tracker around pBarAnalysis, which it owns from this call on,
    // also when it fails. The onset tracker's answer when it cannot be built
    // (kBeatSampleRateTooLow, kBeatInvalidChannelCount, ...);
    // kBeatInvalidArgument for a window of which half holds no sample or
    // whose buffer an int cannot count. Raises std::bad_alloc.
    static int createInstance(CpolSENA_If*& pInstance, int iSampleRate, int iNumOfChannels, float fWindowInS,
                              CDownbeatIf* pBarAnalysis);

    // Whether two windows of fWindowInS seconds at iSampleRate, and so every
    // frame count taken from them (the buffer holds at most one and a half),
    // fit an int.
    static bool fitsBuffer(int iSampleRate, float fWindowInS);

    ~CpolSENA3() override = default;

    int reset() override;
    int finishProcessing(bool bEstimateTempo) override;
    bool isTempoEstimateReady() override;
    float getTempoEstimate() override;
    int setPreferQuadrupleMeter(bool bPrefer) override;
    // Rows 0 (the tracked beats) and 1 (the steady grid).
    float getAverageTempo(int iRow) override;
    int getBeatsPerBar(int iRow) override;
    int getFirstDownbeatIndex(int iBeatsPerBar, int iRow) override;

private:
    CpolSENA3(int iSampleRate, int iNumOfChannels, float fWindowInS);

    // Until the finish.
    bool isTakingInput() const override { return m_finished == 0; }
    std::int64_t getStreamFrames() const override { return std::int64_t{m_bufferStart} + m_buffered; }
    // Pieces of at most half a window: a larger one would leave less than
    // the hop in the buffer.
    void processPiece(float** ppfPiece, int iNumOfFrames) override;
    CBeatMarks* findRow(int iRow) override;
    // The most convincing window's downbeat and bar length.
    void getBarData(int& iDownbeatPosition, int& iBarLength) const override;
    int checkBarData(int iDownbeatPosition, int iBarLength) const override;
    void setBarData(int iDownbeatPosition, int iBarLength) override;
    // A start of 0 becomes the downbeat, anchored unless that is 0 too.
    void chooseStart(int& iStartPosition, bool& bAnchorAtStart) override;
    // Fits the steady grid to the tracked beats.
    void afterTracking() override;

    // Lets the bar analysis look at the first iNumOfFrames buffered frames
    // and keeps its result when it is more convincing than the stored one.
    void analyseWindow(int iNumOfFrames);
    // The index of the row's mark nearest to the start position used.
    int findStartMark(CBeatMarks& row) const;

    const int m_bufferCapacity; // trunc(1.5 W R)
    // Channel sums by stream position: the buffered frames stay where they
    // were written when the buffer hops. It holds the most the buffer ever
    // holds, the buffer limit of 1.5 W R frames (a window is analysed and
    // the buffer hops before a piece would pass it), in blocks taken as the
    // input reaches them, so that a short file at a high rate does not pay
    // for whole windows.
    BlockRing m_buffer;
    const float m_window;          // W, seconds
    const float m_windowHundredth; // W x 0.01
    // Derived from W and R once, so that every hop moves the buffer by the
    // same number of frames as the stream start of the buffer.
    const int m_windowFrames;  // trunc(R W)
    const float m_bufferLimit; // 1.5 W R
    const int m_hopFrames;     // trunc(R (W - 0.01 W))
    int m_buffered = 0;
    int m_bufferStart = 0;   // stream position of the buffer's first frame
    int m_startPosition = 0; // where beat tracking was anchored
    CScopedPtr<CDownbeatIf> m_barAnalysis;
    // Set by a reset until the new input's onsets reach the bar analysis.
    bool m_barAnalysisHoldsOldOnsets = false;
    DownbeatResult m_best{0, 0.0f, 0, 0.0f, 8};
    float m_gridTempo = 0.0f;
    CBeatMarks m_grid; // row 1
    std::int32_t m_preferQuadruple = 0;
};
