#pragma once

#include <cstdint>

// What the bar analysis of one window answers; exchanged as five 32-bit
// fields in this order.
struct DownbeatResult
{
    std::int32_t iBarLength; // samples
    float fBarConfidence;
    std::int32_t iDownbeatPosition; // samples from the stream start
    float fDownbeatConfidence;      // 0 to 1
    std::int32_t iBeatsPerBar;      // grid pulses per bar, 1 to 8
};

static_assert(sizeof(DownbeatResult) == 20, "DownbeatResult is five 32-bit fields");
