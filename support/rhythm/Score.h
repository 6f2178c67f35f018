#pragma once

#include "support/rhythm/RhythmCase.h"
#include "support/rhythm/Truth.h"
#include "support/rhythm/Voice.h"

#include <cstdint>
#include <vector>

namespace rhythm
{
// One voice struck once; its first sample is its onset.
struct VoiceEvent
{
    Voice voice;
    std::int64_t sample; // from the first sample of the file
    std::int64_t hold;   // bass and pads: samples until the next chord
    int chord;           // bass and pads: the bar's chord
    std::uint64_t seed;  // the event's own noise
};

struct Score
{
    std::vector<VoiceEvent> events; // in order of sample
    Truth truth;
};

// Places the case's events and works out its truth, without audio. Raises
// std::invalid_argument for a case that does not validate.
Score compose(const RhythmCase& c);
} // namespace rhythm
