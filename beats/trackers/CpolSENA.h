#pragma once

#include "beats/tempo/BeatPeriodHistogram.h"
#include "beats/trackers/CpolSENABase.h"
#include "dsp/buffers/FloatArray.h"

#include <cstdint>

// The tempo-first tracker. It keeps up to 24 seconds of mono audio from the
// first onset on; at the finish it estimates the tempo from them, lets the
// beat tracker learn, and checks the tempo against the beat periods of a
// first tracking run. It has one row of beats and no bar analysis: eight
// marks per bar, the first downbeat from the beat tracker's bar phase. Every
// row argument is ignored.
class CpolSENA final : public CpolSENABase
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
    // has more frames than an int counts; the onset tracker's answer when it
    // cannot be built (kBeatSampleRateTooLow, kBeatInvalidChannelCount, ...).
    // Raises std::bad_alloc.
    static int createInstance(CpolSENA_If*& pInstance, int iSampleRate, int iNumOfChannels,
                              TempoEstimator estimate = estimateTempo);

    ~CpolSENA() override = default;

    int reset() override;
    // kBeatNotReady once an earlier finish has released the audio; a finish
    // asked for a tempo with less than 4096 samples keeps them, and input may
    // go on.
    int finishProcessing(bool bEstimateTempo) override;
    bool isTempoEstimateReady() override;
    // The stored tempo once the finish has released the audio.
    float getTempoEstimate() override;
    float getAverageTempo(int /*iRow*/) override { return findAverageTempo(); }
    // -1 before the finish.
    int getFirstDownbeatIndex(int iBeatsPerBar, int /*iRow*/) override
    {
        return m_finished != 0 ? m_beatTrack.get()->getBarPhase(iBeatsPerBar) : -1;
    }
    int getBeatsPerBar(int /*iRow*/) override { return kMarksPerBar; }
    // Does nothing: there is no bar analysis. Answers 0.
    int setPreferQuadrupleMeter(bool /*bPrefer*/) override { return 0; }

private:
    CpolSENA(int iSampleRate, int iNumOfChannels, TempoEstimator estimate);

    // Takes input until the finish releases the audio.
    bool isTakingInput() const override { return !isBufferReleased(); }
    std::int64_t getStreamFrames() const override { return m_streamFrames; }
    void processPiece(float** ppfPiece, int iNumOfFrames) override;
    // Row 0 for every row.
    CBeatMarks* findRow(int /*iRow*/) override { return &m_beats; }
    // No bar analysis: 0 and 0 out, nothing in.
    void getBarData(int& iDownbeatPosition, int& iBarLength) const override;
    int checkBarData(int /*iDownbeatPosition*/, int /*iBarLength*/) const override;
    void setBarData(int /*iDownbeatPosition*/, int /*iBarLength*/) override {}
    // As asked for.
    void chooseStart(int& /*iStartPosition*/, bool& /*bAnchorAtStart*/) override {}
    void afterTracking() override {}

    // Appends the piece's channel sum, dropping the oldest samples of a full
    // buffer; once the buffer starts at the first onset and is full it takes
    // nothing more.
    void bufferPiece(float** ppfPiece, int iNumOfFrames);
    // Cuts the buffer to start at the first onset.
    void trimAtFirstOnset();
    bool isBufferReleased() const { return m_buffer.data == nullptr; }
    // Tracks with the finish's settings and reads the tempo from the beat
    // periods; 0 when no beat counts.
    float findBeatPeriodTempo();

    static constexpr int kMarksPerBar = 8;

    FloatArray m_buffer; // channel sums, growing to 24 R, released at the finish
    std::int32_t m_trimmed = 0;
    const int m_capacity; // 24 R
    int m_buffered = 0;
    int m_bufferStart = 0;           // stream position of the buffer's first sample
    std::int64_t m_streamFrames = 0; // frames fed since creation or reset
    TempoEstimator m_estimate;
    BeatPeriodHistogram m_beatPeriods;
};
