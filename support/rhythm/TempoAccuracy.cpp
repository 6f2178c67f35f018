/*
 * Scores a tempo estimate against the expected tempo, strictly and with octave and triple errors
 * allowed.
 */
#include "support/rhythm/TempoAccuracy.h"

#include <cmath>
#include <initializer_list>

namespace rhythm
{
namespace
{
constexpr double kTolerance = 0.04;

bool within(double estimated, double target)
{
    // The margin scales with the target: 120 BPM accepts 115.2 to 124.8, its half 57.6 to 62.4.
    return std::abs(estimated - target) <= kTolerance * target;
}
} // namespace

TempoAccuracy scoreTempo(double estimated, double expected)
{
    TempoAccuracy a{};
    a.relativeError = (estimated - expected) / expected;
    a.acc1 = within(estimated, expected);
    a.acc2 = false;
    for (double factor : {1.0, 2.0, 0.5, 3.0, 1.0 / 3.0})
        a.acc2 = a.acc2 || within(estimated, factor * expected);
    return a;
}
} // namespace rhythm
