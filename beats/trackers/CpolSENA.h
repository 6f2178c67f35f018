#pragma once

#include "beats/beattrack/CBeatTrackIf.h"
#include "beats/marks/CBeatMarks.h"
#include "beats/onsets/COnsetTracking.h"
#include "beats/tempo/BeatPeriodHistogram.h"
#include "beats/tempo/TempoHistogram.h"
#include "beats/trackers/CpolSENA_If.h"
#include "dsp/CScopedPtr.h"
#include "dsp/FloatArray.h"

#include <cstdint>
#include <vector>

// The tempo-first tracker. It keeps up to 24 seconds of mono audio from the
// first onset on; at the finish it estimates the tempo from them, lets the
// beat tracker learn, and checks the tempo against the beat periods of a
// first tracking run. It has one row of beats and no bar analysis: eight
// marks per bar, the first downbeat from the beat tracker's bar phase. Every
// row argument is ignored.
class CpolSENA final : public CpolSENA_If
{
public:
    // The tempo of iNumOfSamples samples of mono audio at iSampleRate, 0 when
    // none is found.
    using TempoEstimator = float (*)(const float* pfAudio, int iNumOfSamples, int iSampleRate);

    // The estimator the tracker uses unless told otherwise: the pre-estimator
    // in three bands, frames of 2048 samples 256 apart, its tempo folded into
    // 50 to 180 BPM.
    static float estimateTempo(const float* pfAudio, int iNumOfSamples, int iSampleRate);

    // Builds a tracker in pInstance (null on failure) that estimates its
    // tempo with estimate. kBeatInvalidArgument for a rate whose 24 s buffer
    // has more frames than an int counts; kBeatOutOfMemory when the onset
    // tracker cannot be built. Raises std::bad_alloc.
    static int createInstance(CpolSENA_If*& pInstance, int iSampleRate, int iNumOfChannels,
                              TempoEstimator estimate = estimateTempo);

    ~CpolSENA() override = default;

    int reset() override;
    // kBeatNotReady once the finish has released the audio.
    int process(float** ppfInput, int iNumOfFrames) override;
    // kBeatNotReady once an earlier finish has released the audio; a finish
    // asked for a tempo with less than 4096 samples keeps them, and input may
    // go on.
    int finishProcessing(bool bEstimateTempo) override;
    bool isTempoEstimateReady() override;
    // The stored tempo once the finish has released the audio.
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
    // -1 before the finish.
    int getFirstDownbeatIndex(int iBeatsPerBar, int iRow) override;
    int getBeat(BeatPosition* pBeat, int iIndex, int iRow) override;
    // Does nothing: there is no bar analysis. Answers 0.
    int setPreferQuadrupleMeter(bool bPrefer) override;
    int getResult(CpolSENAResultIf* pResult, int iRow) override;

    static constexpr int kNumOfHypotheses = 7;

private:
    CpolSENA(int iSampleRate, int iNumOfChannels, TempoEstimator estimate);

    void processPiece(float** ppfPiece, int iNumOfFrames);
    // Appends the piece's channel sum, dropping the oldest samples of a full
    // buffer; once the buffer starts at the first onset and is full it takes
    // nothing more.
    void bufferPiece(float** ppfPiece, int iNumOfFrames);
    // Cuts the buffer to start at the first onset.
    void trimAtFirstOnset();
    bool isBufferReleased() const { return m_buffer.data == nullptr; }
    void makeBeatTracker();
    void initBeatTracker(float fGain, int iStartPosition);
    // Tracks with the finish's settings and reads the tempo from the beat
    // periods; 0 when no beat counts.
    float findBeatPeriodTempo();

    float m_tempo = 0.0f;
    FloatArray m_buffer; // channel sums, growing to 24 R, released at the finish
    BeatTrackHypothesis m_hypotheses[kNumOfHypotheses] = {};
    float m_exponent = 1.0f;
    std::int32_t m_trimmed = 0;
    std::int32_t m_finished = 0;
    const int m_sampleRate;
    const int m_numOfChannels;
    const int m_capacity; // 24 R
    int m_buffered = 0;
    int m_bufferStart = 0;         // stream position of the buffer's first sample
    std::int64_t m_streamFrames = 0; // frames fed since creation or reset
    CBeatMarks m_beats;
    CScopedPtr<CBeatTrackIf> m_beatTrack;
    CScopedPtr<COnsetTracking> m_onsetTracking;
    TempoEstimator m_estimate;
    BeatPeriodHistogram m_beatPeriods;
    AverageTempo m_averageTempo{5.0f};
    std::vector<float*> m_pieceChannels; // the caller's channels moved to a piece
};
