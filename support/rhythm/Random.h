#pragma once

#include <cstdint>

namespace rhythm
{
// SplitMix64 with its own uniform and normal deviates, so that a fixture comes
// out bit for bit the same on every run and with every standard library. The
// scoring script carries a copy of the generator and of uniform() to rebuild
// the same estimates.
class Random
{
public:
    explicit Random(std::uint64_t seed);

    // An independent sequence for one purpose (jitter, drops, noise...) of a
    // case: changing how much one purpose draws leaves the others unchanged.
    Random(std::uint64_t seed, std::uint64_t stream);

    std::uint64_t next();

    // Uniform in [0, 1) on a grid of 2^-53.
    double uniform();

    // Uniform in (-1, 1), never 0: a noise voice's first sample is then never
    // silent, so its onset is where the voice starts.
    double symmetric();

    // Standard normal deviate (Marsaglia's polar method).
    double normal();

private:
    std::uint64_t state;
    double spareNormal = 0.0;
    bool hasSpareNormal = false;
};
} // namespace rhythm
