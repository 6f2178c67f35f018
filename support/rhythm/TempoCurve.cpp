#include "support/rhythm/TempoCurve.h"

#include <cmath>

namespace rhythm
{
TempoCurve::TempoCurve(const RhythmCase& c)
    : tempoStart(c.tempoStart), slope((c.tempoEnd - c.tempoStart) / c.seconds), offset(c.startOffset)
{
}

double TempoCurve::tempoAt(double t) const
{
    return tempoStart + slope * t;
}

double TempoCurve::timeAtPhase(double beats) const
{
    // 60 beats = integral of (tempoStart + slope s) ds from offset to t, that
    // is slope/2 t^2 + tempoStart t - c = 0. The rationalised root stays exact
    // at a constant tempo (slope 0) and loses no digits to cancellation.
    const double c = tempoStart * offset + 0.5 * slope * offset * offset + 60.0 * beats;
    return 2.0 * c / (tempoStart + std::sqrt(tempoStart * tempoStart + 2.0 * slope * c));
}
} // namespace rhythm
