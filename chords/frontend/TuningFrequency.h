#pragma once

// The tuning frequencies the engine accepts lie within half a semitone of
// 440 Hz, bounds included (about 427.474 Hz to 452.893 Hz); anything else,
// including 0 (no tuning known) and NaN, is refused.
bool isAcceptedTuningFrequency(float frequency);

// The nearest accepted tuning frequency; NaN gives 440 Hz.
float clampTuningFrequency(float frequency);

// How many bands (a third of a semitone each) the frames of a recording tuned
// to tuningFrequency move down so that its tuning comes to lie near 440 Hz:
// one of -2, -1, 0 and 1. A frequency that is not accepted gives 0.
int computeTuningShift(float tuningFrequency);

// Moves each of numFrames rows of numBands values by shift bands towards the
// lower bands (a negative shift moves them up) and fills the bands left
// empty with -7, the value of no energy.
void applyTuningShift(float* frames, int numFrames, int numBands, int shift);
