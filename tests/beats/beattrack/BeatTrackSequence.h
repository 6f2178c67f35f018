#pragma once

#include "beats/marks/BeatMark.h"

#include <vector>

namespace rhythm
{
// The beat tracker run as the bar-aware tracker runs it: learning with
// strength weight 0 and tempo-dependent smoothing (seed, then learn), then
// strength weight 0.05, a snapped initialisation at the automatic start,
// smoothing off, the backward pass only to find the first beat, and the
// forward pass. fTempo is given to both the construction and the
// initialisation; 0 lets the tracker seed from onset intervals.
std::vector<BeatMark> trackInSequence(const std::vector<BeatMark>& onsets, float fTempo, int iSampleRate);
} // namespace rhythm
