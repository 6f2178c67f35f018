#pragma once

#include "support/rhythm/Score.h"

#include <span>

namespace rhythm
{
// Adds the sound of one event, times gain, to out, whose first element is
// the event's first sample; the sound is cut where out ends. The first
// sample of every voice is non-zero. An event's noise comes from its own
// seed, so it sounds the same in every channel and in every mix.
void addVoice(const VoiceEvent& e, int sampleRate, double gain, std::span<double> out);
} // namespace rhythm
