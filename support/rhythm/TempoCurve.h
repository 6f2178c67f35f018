#pragma once

#include "support/rhythm/RhythmCase.h"

namespace rhythm
{
// The tempo of a case as a linear ramp in BPM over its music, and the beat
// phase integrated from it. Times are seconds from the music's start; the
// phase counts beats from the first beat.
class TempoCurve
{
public:
    explicit TempoCurve(const RhythmCase& c);

    double tempoAt(double t) const;

    // The time at which the phase reaches beats; the exact inverse of the
    // integral of tempo / 60 from the first beat.
    double timeAtPhase(double beats) const;

private:
    double tempoStart;
    double slope;  // BPM per second
    double offset; // the first beat
};
} // namespace rhythm
