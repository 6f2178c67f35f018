#include "support/rhythm/HitRate.h"

#include <algorithm>

namespace rhythm
{
namespace
{
// The share of truth times with an estimate within window; 0 for no truth.
double hitRate(std::span<const double> truth, std::span<const double> estimates, double window)
{
    if (truth.empty())
        return 0.0;
    const auto hits = std::ranges::count_if(truth, [&](double t) {
        return std::ranges::any_of(estimates, [&](double e) { return e - window <= t && t <= e + window; });
    });
    return static_cast<double>(hits) / static_cast<double>(truth.size());
}
} // namespace

double downbeatHitRate(std::span<const double> barStarts, std::span<const double> downbeats)
{
    return hitRate(barStarts, downbeats, 0.07);
}

double chordChangeRecall(std::span<const double> chordChanges, std::span<const double> marks)
{
    return hitRate(chordChanges, marks, 0.05);
}
} // namespace rhythm
