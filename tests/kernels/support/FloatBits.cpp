/*
 * Converts floating-point values to and from their bit patterns, measures how many floats lie
 * between two values, and runs the processor's own estimate instructions on a single lane.
 */
#include "tests/kernels/support/FloatBits.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

std::uint32_t floatBits(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

float floatFromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

std::uint64_t doubleBits(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double doubleFromBits(std::uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

namespace
{
// Floats in order map to consecutive integers, -0 and +0 both to 0.
std::int64_t orderedIndex(float x)
{
    const std::uint32_t bits = floatBits(x);
    // Negating the magnitude makes the order continuous through zero: the smallest positive
    // subnormal maps to 1, the smallest negative one to -1, so they are 2 apart.
    const std::int64_t magnitude = bits & 0x7FFFFFFFu;
    return (bits & 0x80000000u) != 0 ? -magnitude : magnitude;
}
} // namespace

std::int64_t ulpDistance(float a, float b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b) ? 0 : std::numeric_limits<std::int64_t>::max();
    // Indices reach about 2^31 either way, so the difference needs 64 bits.
    const std::int64_t d = orderedIndex(a) - orderedIndex(b);
    return d < 0 ? -d : d;
}

float reciprocalEstimate(float x)
{
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
}

float reciprocalSqrtEstimate(float x)
{
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
}
