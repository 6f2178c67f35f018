#pragma once

#include <cstdint>
#include <string>

// How much audio a file shorter than its header claims still holds, as the
// program's and the analyser's notes say it: seconds with two decimals
// ("2.50 s"), or the frames where those would read "0.00 s" ("1 frame",
// "120 frames"), so that a file of a few frames is not said to hold nothing.
std::string describeHeldAudio(std::int64_t frames, double sampleRate);
