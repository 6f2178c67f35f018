#pragma once

#include <span>

namespace rhythm
{
constexpr double kOnsetWindow = 0.05; // seconds either side
constexpr double kBeatWindow = 0.07;

struct EventMatch
{
    int matched = 0;
    double precision = 0.0;
    double recall = 0.0;
    double fMeasure = 0.0;    // 0 when either list is empty
    double medianError = 0.0; // absolute, seconds, over the matched pairs
    double maxError = 0.0;
};

// Matches estimated to reference event times one to one, a pair being within
// window of each other, with as many pairs as possible: the same count as
// mir_eval's match_events, so the F-measure is the same. Times in seconds, in
// any order.
EventMatch matchEvents(std::span<const double> reference, std::span<const double> estimate, double window);
} // namespace rhythm
