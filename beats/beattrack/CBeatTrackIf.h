#pragma once

#include "beats/beattrack/BeatTrackHypothesis.h"
#include "dsp/memory/AlignedObject.h"

// The multi-hypothesis beat tracker: turns an onset list into beat marks, a
// mark every half beat of the tracked tempo.
class CBeatTrackIf : public CAlignedObject
{
public:
    virtual ~CBeatTrackIf() = default;

    // Starts tracking from copied hypotheses with a fixed exponent gain; the
    // copied scores stay. iStartPosition 0 lets the tracker choose the start.
    // Answers kBeatInvalidArgument when no onset is left at or after the
    // start (or fewer than two onsets are known): there is nothing to track
    // from it, and the hypotheses stand before the stream.
    virtual int initWithGain(float fTempo, float fGain, const BeatTrackHypothesis* pHypotheses, float fExponent,
                             int iStartPosition) = 0;
    // Starts tracking from copied hypotheses; the exponent gain and a common
    // score come from the onset intervals. bSnapToOnset moves the start onto
    // the nearest onset. Answers as initWithGain.
    virtual int init(float fTempo, const BeatTrackHypothesis* pHypotheses, float fExponent, int iStartPosition,
                     bool bSnapToOnset) = 0;
    // Points *ppHypotheses at the tracker's seven records; answers 7.
    virtual int getHypotheses(BeatTrackHypothesis** ppHypotheses, float* pfExponent) = 0;
    // Appends beats from the current position to the last onset.
    virtual int trackForward() = 0;
    // Inserts beats from before the current position back to the stream's
    // start, then leaves the hypotheses on the first beat.
    virtual int trackBackward() = 0;
    // The first call seeds the hypotheses, the next learns them over the
    // onsets; -1 when they are already past the last onset.
    virtual int adaptHypotheses() = 0;
    // The phase 0..iBeatsPerBar-1 of the beat marks with the largest sum of
    // value times weight.
    virtual int getBarPhase(int iBeatsPerBar) = 0;
    // How much an onset's strength counts in a match, 0 to 1.
    virtual void setStrengthWeight(float fWeight) = 0;
    // Non-zero: smoothing of scores and tempi depends on the tempo.
    virtual void setTempoDependentSmoothing(int iOn) = 0;

protected:
    CBeatTrackIf() = default;
    CBeatTrackIf(const CBeatTrackIf&) = delete;
    CBeatTrackIf& operator=(const CBeatTrackIf&) = delete;
};
