#pragma once

#include "beats/beattrack/CBeatTrackIf.h"
#include "beats/marks/CBeatMarks.h"
#include "beats/onsets/COnsetTracking.h"
#include "beats/tempo/TempoHistogram.h"
#include "beats/trackers/CpolSENA_If.h"
#include "dsp/memory/CScopedPtr.h"

#include <cstdint>
#include <memory>
#include <vector>

// What the two trackers share: the onset tracker, the beat tracker with the
// hypotheses it learns at the finish, the row of tracked beats (row 0), the
// tempo, and the operations that read or reload them. A tracker says how it
// takes its input in pieces, where tracking starts and what lies beyond row 0.
class CpolSENABase : public CpolSENA_If
{
public:
    static constexpr int kNumOfHypotheses = 7;

    // kBeatNotReady after the finish (version 0: once it released its audio).
    int process(float** ppfInput, int iNumOfFrames) final;
    int getAnalysisData(BeatMark** ppOnsets, int* piNumOfOnsets, BeatTrackHypothesis** ppHypotheses,
                        int* piNumOfHypotheses, float* pfExponent, int* piDownbeatPosition, int* piBarLength) final;
    int setAnalysisData(const BeatMark* pOnsets, int iNumOfOnsets, const BeatTrackHypothesis* pHypotheses,
                        int iNumOfHypotheses, float fExponent, int iDownbeatPosition, int iBarLength) final;
    float getTempo() final;
    int setTempo(float fTempo) final;
    int trackBeats(float fGain, int iStartPosition, bool bAnchorAtStart, bool bTempoDependentSmoothing) final;
    // The marks of a row the tracker has, once tracked after a finish; 0
    // otherwise.
    int getNumOfBeats(int iRow) final;
    int getBeat(BeatPosition* pBeat, int iIndex, int iRow) final;
    int getResult(CpolSENAResultIf* pResult, int iRow) final;

protected:
    // How much an onset's strength counts when tracking, after learning.
    static constexpr float kTrackingStrengthWeight = 0.05f;

    // How a tracker runs the shared beat tracking.
    struct Settings
    {
        // The start the beat tracker is put at when hypotheses are loaded
        // outside tracking.
        int reloadStart;
        // Whether a tracking start without a gain moves onto the nearest
        // onset.
        bool snapToOnset;
        // The bin width of row 0's average tempo, BPM.
        float tempoBinWidth;
        // The largest piece of a block that processPiece takes.
        int maxPieceFrames;
    };

    CpolSENABase(int iSampleRate, int iNumOfChannels, const Settings& settings);

    // The onset tracker both trackers use: one band over the whole spectrum,
    // onsets grouped at the flush. Answers its status: its refusal of a rate
    // or channel count is the tracker's.
    static int createOnsetTracking(std::unique_ptr<COnsetTracking>& pOnsets, int iSampleRate, int iNumOfChannels);

    // Whether process still takes input.
    virtual bool isTakingInput() const = 0;
    // The frames process has taken since creation or the last reset.
    virtual std::int64_t getStreamFrames() const = 0;
    virtual void processPiece(float** ppfPiece, int iNumOfFrames) = 0;
    // The row's marks for iRow; null for a row the tracker does not have.
    virtual CBeatMarks* findRow(int iRow) = 0;
    // The downbeat position and bar length getAnalysisData exports.
    virtual void getBarData(int& iDownbeatPosition, int& iBarLength) const = 0;
    // Checks and keeps what setAnalysisData imports of the bar; answers
    // kBeatInvalidArgument, keeping nothing, for data it cannot use.
    virtual int checkBarData(int iDownbeatPosition, int iBarLength) const = 0;
    virtual void setBarData(int iDownbeatPosition, int iBarLength) = 0;
    // Where trackBeats starts and whether it anchors there, from what the
    // caller asked for.
    virtual void chooseStart(int& iStartPosition, bool& bAnchorAtStart) = 0;
    // What trackBeats does after row 0 is tracked.
    virtual void afterTracking() = 0;

    // Builds the beat tracker over the onsets with fTempo, replacing any
    // earlier one. Raises std::bad_alloc, with nothing changed.
    CBeatTrackIf& buildBeatTracker(float fTempo);
    // Flushes the onset tracker and lets the beat tracker learn its
    // hypotheses over all onsets, with onset strengths left out; keeps them
    // and drops the beats learning leaves behind.
    void learnHypotheses();
    // Forgets the onsets, the beats and the tempo, and puts the beat tracker
    // back at the reload start; what the finish learnt stays.
    void forgetTracking();
    // Row 0's average tempo.
    float findAverageTempo();
    // Loads hypotheses into the beat tracker outside tracking, at the reload
    // start.
    void reloadBeatTracker(float fTempo, const BeatTrackHypothesis* pHypotheses, float fExponent);

    float m_tempo = 0.0f;
    BeatTrackHypothesis m_hypotheses[kNumOfHypotheses] = {};
    float m_exponent = 1.0f;
    std::int32_t m_finished = 0;
    std::int32_t m_tracked = 0;
    const int m_sampleRate;
    const int m_numOfChannels;
    CBeatMarks m_beats; // row 0, a mark every half beat
    CScopedPtr<CBeatTrackIf> m_beatTrack;
    CScopedPtr<COnsetTracking> m_onsetTracking;

private:
    void makeBeatTracker();
    // Puts the beat tracker at the start; kBeatInvalidArgument when no onset
    // lies at or after it, and nothing is to be tracked.
    int initBeatTracker(float fGain, int iStartPosition);

    const Settings m_settings;
    std::vector<float*> m_pieceChannels; // the caller's channels moved to a piece
    AverageTempo m_averageTempo;
};
