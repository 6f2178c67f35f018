#pragma once

#include <cstdint>

// Bit-level comparison of kernel results.

std::uint32_t floatBits(float x);
float floatFromBits(std::uint32_t bits);
std::uint64_t doubleBits(double x);
double doubleFromBits(std::uint64_t bits);

// The number of floats from a to b, +0 and -0 counting as one value: 0 for
// equal values, 1 for neighbours. Two NaNs are 0 apart; a NaN against a
// number is as far as anything can be.
std::int64_t ulpDistance(float a, float b);

// This processor's reciprocal and reciprocal square root estimates of x,
// bit for bit (rcpss and rsqrtss: the packed, scalar, legacy and VEX forms
// give the same bits on one processor, and different bits on different
// processor models). The expected results of a kernel built on an estimate
// come from these.
float reciprocalEstimate(float x);
float reciprocalSqrtEstimate(float x);
