#pragma once

// Test signals for the chord engine's front end, and a way to feed them.

#include <vector>

class ChromagramExtractor;

namespace chordstest
{
using Signal = std::vector<float>;

// Uniform noise in [-amplitude, amplitude].
Signal noise(int length, float amplitude, unsigned seed);

Signal sine(int length, float rate, double frequency, float amplitude);

// Notes spread over the band range, each with five harmonics, on a tuning of
// tuningFrequency for A4.
Signal harmonicNotes(int length, float rate, double tuningFrequency);

// Feeds the channels in blocks cycling through blockSizes and finishes; a
// refused block fails the test.
void analyse(ChromagramExtractor& extractor, const std::vector<Signal>& channels, const std::vector<int>& blockSizes);
} // namespace chordstest
