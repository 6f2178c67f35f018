#pragma once

// One beat of a beat result: three 32-bit fields.
struct BeatEntry
{
    float fTimeInS; // seconds from the start of the stream
    float fTempo;   // local tempo, beats per minute
    float fWeight;  // how well the beat agreed with the onsets
};

static_assert(sizeof(BeatEntry) == 12, "BeatEntry is three 32-bit fields");
