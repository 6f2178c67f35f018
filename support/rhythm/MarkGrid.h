#pragma once

#include "support/rhythm/RhythmCase.h"

#include <vector>

namespace rhythm
{
// The half-beat marks a tracker would place on a case if it reported the
// case's tempo times 2^octaves: every half beat at octaves 0, every quarter
// beat at 1, every beat at -1, every second beat at -2, all from the first
// beat. Seconds from the start of the file; follows a tempo ramp.
std::vector<double> halfBeatGrid(const RhythmCase& c, int octaves);

// Halves the tempo while it is above high, then doubles it while it is below
// low. A tempo that is not positive and finite gives 0.
double foldTempo(double bpm, double low, double high);
} // namespace rhythm
