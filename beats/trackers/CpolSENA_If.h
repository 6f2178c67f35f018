#pragma once

#include "beats/beattrack/BeatTrackHypothesis.h"
#include "beats/marks/BeatMark.h"
#include "beats/trackers/BeatPosition.h"
#include "dsp/memory/AlignedObject.h"

class CpolSENAResultIf;

// The beat and tempo tracker. Feed it the audio in blocks, finish the input,
// track the beats, then read tempo, beats, beats per bar and the first
// downbeat, one by one or all at once into a result object.
//
// Beats live in rows of marks, a mark every half beat of the reported tempo:
// row 0 holds the tracked beats, row 1 a steady grid fitted to them.
// Positions are samples counted from the first sample passed to process (or
// from the last reset). Operations answer the library's status codes; no
// exception leaves the tracker, memory exhaustion answers kBeatOutOfMemory.
class CpolSENA_If : public CAlignedObject
{
public:
    // Builds the tracker of iVersion in pInstance (null on failure). Version
    // 0 is the tempo-first tracker, which has no use for the window; version
    // 1 is the bar-aware tracker, whose bar analysis looks at windows of
    // fAnalysisWindowInS seconds. Answers kBeatInvalidArgument, before
    // allocating anything, for another version, a sample rate outside
    // kMinFileSampleRate to kMaxFileSampleRate or more than kMaxNumOfChannels
    // channels (dsp/signal/AudioInputLimits.h) or, for version 1, a window that is
    // not finite, not above 0, above 300 s or too short to hold two samples;
    // kBeatSampleRateTooLow for a rate below kBeatMinSampleRate (11025 Hz),
    // kBeatInvalidChannelCount for fewer than one channel, kBeatOutOfMemory
    // when memory runs out.
    static int createInstance(CpolSENA_If*& pInstance, int iSampleRate, int iNumOfChannels, int iVersion,
                              float fAnalysisWindowInS);
    // Deletes the tracker and clears pInstance; kBeatInvalidArgument for null.
    static int destroyInstance(CpolSENA_If*& pInstance);

    // Forgets input, onsets, beats and results; the hypotheses learnt by the
    // last finish stay for reuse.
    virtual int reset() = 0;
    // Feeds iNumOfFrames frames, one array per channel. kBeatNotReady after a
    // successful finish; kBeatInvalidArgument for a negative count, missing
    // channels with frames, or frames that would take positions past the
    // int32 range.
    virtual int process(float** ppfInput, int iNumOfFrames) = 0;
    // Ends the input. With too few onsets it answers kBeatSuccess without
    // finishing and input may go on; a second finish answers kBeatNotReady.
    // With bEstimateTempo false the tempo stays 0 and the beat tracker seeds
    // from onset intervals alone.
    virtual int finishProcessing(bool bEstimateTempo) = 0;
    // A provisional tempo while audio is still arriving.
    virtual bool isTempoEstimateReady() = 0;
    virtual float getTempoEstimate() = 0;
    // What the finish learnt: the onsets, seven hypotheses with their
    // exponent, the downbeat and the bar length (both may be null). The
    // pointers stay valid until the next call that changes the tracker.
    // kBeatNotReady before a finish.
    virtual int getAnalysisData(BeatMark** ppOnsets, int* piNumOfOnsets, BeatTrackHypothesis** ppHypotheses,
                                int* piNumOfHypotheses, float* pfExponent, int* piDownbeatPosition,
                                int* piBarLength) = 0;
    // Imports what getAnalysisData exported and marks the tracker finished.
    virtual int setAnalysisData(const BeatMark* pOnsets, int iNumOfOnsets, const BeatTrackHypothesis* pHypotheses,
                                int iNumOfHypotheses, float fExponent, int iDownbeatPosition, int iBarLength) = 0;
    virtual float getTempo() = 0;
    // Replaces the tempo the next trackBeats starts from.
    virtual int setTempo(float fTempo) = 0;
    // Tracks the beats over all onsets; nothing before a finish or with too
    // few onsets. fGain 0 selects the beat tracker's plain initialisation,
    // iStartPosition 0 lets the tracker choose where to start; a start at or
    // after the last onset leaves no onset to track from, and no beat.
    virtual int trackBeats(float fGain, int iStartPosition, bool bAnchorAtStart, bool bTempoDependentSmoothing) = 0;
    virtual int getNumOfBeats(int iRow) = 0;
    virtual float getAverageTempo(int iRow) = 0;
    // Marks per bar.
    virtual int getBeatsPerBar(int iRow) = 0;
    // The index of the first mark that starts a bar; iBeatsPerBar 0 uses
    // getBeatsPerBar.
    virtual int getFirstDownbeatIndex(int iBeatsPerBar, int iRow) = 0;
    virtual int getBeat(BeatPosition* pBeat, int iIndex, int iRow) = 0;
    // When set, bar analyses with a multiple of 4 marks per bar win more
    // easily. Answers the flag.
    virtual int setPreferQuadrupleMeter(bool bPrefer) = 0;
    // Fills pResult, reset first, with the row's beats: times in seconds.
    virtual int getResult(CpolSENAResultIf* pResult, int iRow) = 0;
    virtual ~CpolSENA_If() = default;

protected:
    CpolSENA_If() = default;
    CpolSENA_If(const CpolSENA_If&) = delete;
    CpolSENA_If& operator=(const CpolSENA_If&) = delete;
};
