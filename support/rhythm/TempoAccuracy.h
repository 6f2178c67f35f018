#pragma once

namespace rhythm
{
struct TempoAccuracy
{
    double relativeError; // (estimated - expected) / expected
    bool acc1;            // within 4 % of the expected tempo
    bool acc2;            // within 4 % of it times 1, 2, 1/2, 3 or 1/3
};

TempoAccuracy scoreTempo(double estimated, double expected);
} // namespace rhythm
