/*
 * Steps a 64-bit state by a fixed odd constant and scrambles it into each output; the uniform and
 * normal deviates all draw from that one sequence, so the order of calls decides every value.
 */
#include "support/rhythm/Random.h"

#include <cmath>

namespace rhythm
{
namespace
{
constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ull;

std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
} // namespace

Random::Random(std::uint64_t seed) : state(seed) {}

// The complement keeps stream 0 from multiplying to 0, which mix would leave at 0.
Random::Random(std::uint64_t seed, std::uint64_t stream) : state(mix(seed) ^ mix(~stream * kGoldenGamma)) {}

std::uint64_t Random::next()
{
    state += kGoldenGamma;
    return mix(state);
}

double Random::uniform()
{
    // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and never rounds up
    // to 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double Random::symmetric()
{
    // Odd multiples of 2^-52 in (-1, 1), all exact: symmetric about 0 and
    // never 0.
    const auto k = static_cast<double>(next() >> 12);
    return (2.0 * k + 1.0) * 0x1.0p-52 - 1.0;
}

double Random::normal()
{
    // An accepted pair yields two deviates, so every second call draws nothing from next().
    if (hasSpareNormal)
    {
        hasSpareNormal = false;
        return spareNormal;
    }
    double u, v, s;
    do
    {
        u = 2.0 * uniform() - 1.0;
        v = 2.0 * uniform() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    const double scale = std::sqrt(-2.0 * std::log(s) / s);
    spareNormal = v * scale;
    hasSpareNormal = true;
    return u * scale;
}
} // namespace rhythm
