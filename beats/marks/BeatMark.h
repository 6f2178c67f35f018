#pragma once

#include <cstdint>

// One element of a mark list. Results and stored analysis data exchange these
// records as four 32-bit fields, so the layout is fixed.
struct BeatMark
{
    std::int32_t position; // sample index
    float value;           // onset strength, or the strength of the onset a beat sits on
    float tempo;           // beats per minute (beats only; 0 in onsets)
    float weight;          // beats only; 0 in onsets
};

static_assert(sizeof(BeatMark) == 16, "BeatMark is four 32-bit fields");
