#pragma once

#include "beats/marks/BeatMark.h"
#include "beats/onsets/COnsetTracking.h"

#include <memory>
#include <vector>

// Runs onset trackers over whole signals held as one array per channel.
namespace onsetTrackerRun
{
using Tracker = std::unique_ptr<COnsetTracking>;
using Channels = std::vector<std::vector<float>>;

// A tracker with one band and the default interval; fails the test when it
// cannot be built.
Tracker make(int sampleRate, int channels, int mode);

// Feeds the channels in blocks of blockSize frames.
void feed(COnsetTracking& tracker, const Channels& signal, int blockSize);

// The onset list as it stands.
std::vector<BeatMark> onsetsOf(COnsetTracking& tracker);

// A fresh tracker fed with the whole signal and flushed.
std::vector<BeatMark> run(int sampleRate, const Channels& signal, int mode, int blockSize = 1024);

// Positions and values of two lists, bit for bit.
bool sameOnsets(const std::vector<BeatMark>& a, const std::vector<BeatMark>& b);
} // namespace onsetTrackerRun
