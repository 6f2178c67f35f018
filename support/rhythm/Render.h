#pragma once

#include "support/rhythm/RhythmCase.h"
#include "support/rhythm/Score.h"

#include <span>
#include <vector>

namespace rhythm
{
using Audio = std::vector<std::vector<float>>; // one array per channel

struct Fixture
{
    Audio audio;
    Truth truth;
};

// The case's audio for events of compose(c) (all of them, or a chosen few):
// the voices mixed or panned, the gain, then white noise at the case's SNR
// measured over the whole file. A silent mix gets no noise.
Audio render(const RhythmCase& c, std::span<const VoiceEvent> events);

// compose and render in one.
Fixture makeFixture(const RhythmCase& c);
} // namespace rhythm
