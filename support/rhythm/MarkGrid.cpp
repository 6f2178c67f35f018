/*
 * Lays beat marks along a case's tempo curve, shifted by its lead-in, and folds tempos by octaves
 * into a range.
 */
#include "support/rhythm/MarkGrid.h"

#include "support/rhythm/TempoCurve.h"

#include <cmath>

namespace rhythm
{
std::vector<double> halfBeatGrid(const RhythmCase& c, int octaves)
{
    const TempoCurve curve(c);
    const double start = static_cast<double>(leadInFrames(c)) / c.sampleRate;
    const double step = std::ldexp(0.5, -octaves);
    std::vector<double> marks;
    for (std::int64_t j = 0;; ++j)
    {
        const double t = curve.timeAtPhase(static_cast<double>(j) * step);
        // The negated test also ends the loop on a NaN time, which t >= c.seconds would not.
        if (!(t < c.seconds))
            break;
        marks.push_back(start + t);
    }
    return marks;
}

double foldTempo(double bpm, double low, double high)
{
    if (!std::isfinite(bpm) || bpm <= 0.0)
        return 0.0;
    // Doubling comes last, so a range narrower than an octave can end above high: 130 in 100 to
    // 120 goes to 65, then back to 130.
    while (bpm > high)
        bpm *= 0.5;
    while (bpm < low)
        bpm *= 2.0;
    return bpm;
}
} // namespace rhythm
