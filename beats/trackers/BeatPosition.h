#pragma once

#include <cstdint>

// One beat as a tracker hands it out one at a time: three 32-bit fields.
struct BeatPosition
{
    std::int32_t iPosition; // samples from the start of the stream
    float fTempo;           // local tempo, beats per minute
    float fWeight;          // how well the beat agreed with the onsets
};

static_assert(sizeof(BeatPosition) == 12, "BeatPosition is three 32-bit fields");
