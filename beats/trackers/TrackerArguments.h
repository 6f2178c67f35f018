#pragma once

#include "beats/beattrack/BeatTrackHypothesis.h"
#include "beats/marks/BeatMark.h"

#include <cstdint>

// The argument checks both trackers apply at the interface; each answers
// kBeatSuccess or kBeatInvalidArgument.

// iNumOfFrames frames of iNumOfChannels channels: no negative count, and
// every channel set when there are frames.
int checkInput(float* const* ppfInput, int iNumOfChannels, int iNumOfFrames);

// iNumOfFrames more frames after iStreamFrames take no position past the
// int32 range.
int checkStreamLength(std::int64_t iStreamFrames, int iNumOfFrames);

// The outputs getAnalysisData always writes.
int checkAnalysisOutputs(BeatMark** ppOnsets, int* piNumOfOnsets, BeatTrackHypothesis** ppHypotheses,
                         int* piNumOfHypotheses, float* pfExponent);

// Imported analysis data: seven hypotheses with positive finite periods (a
// period that is not positive would never end a pass), a finite exponent,
// and onsets with finite strengths at positions that ascend from 0 (the beat
// tracker walks them in order and takes differences of them).
int checkAnalysisData(const BeatMark* pOnsets, int iNumOfOnsets, const BeatTrackHypothesis* pHypotheses,
                      int iNumOfHypotheses, float fExponent);

// An imported downbeat position and bar length, both in samples: neither
// below 0.
int checkBarData(int iDownbeatPosition, int iBarLength);

// A tempo of 0 or more and finite: a negative period would never end a pass.
int checkTempo(float fTempo);
