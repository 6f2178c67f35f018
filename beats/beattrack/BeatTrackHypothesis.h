#pragma once

#include <cstdint>

// One period hypothesis of the beat tracker. Stored analysis data exchange
// these records as nine 32-bit fields, so the layout is fixed.
struct BeatTrackHypothesis
{
    std::int32_t iOnsetIndex; // onset the last match found nearest to the prediction
    float fLastBeatPos;       // samples
    float fPeriod;            // samples: fPeriodFactor times the common base period
    float fNextBeatPos;       // predicted next beat (the previous one when tracking backwards)
    float fPeriodFactor;      // 4, 2, 1, 0.5, 6, 3 or 1.5
    float fInvFactor;         // 1 / fPeriodFactor
    float fTempo;             // BPM
    float fScore;             // exponentially smoothed match weight
    float fMatchWeight;       // weight of the last match
};

static_assert(sizeof(BeatTrackHypothesis) == 36, "BeatTrackHypothesis is nine 32-bit fields");
