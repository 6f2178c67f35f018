#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A scalar model of the single-precision logarithm's steps, which every
// set's float logarithms follow bit for bit: the reduction from the bit
// pattern, the polynomial, the group path's division per element, the
// two-pass path's division shared by a block's elements i and i + 4, and
// the special values of the lanes whose exponent lies outside -62..63 (+0.0
// gives -inf and code 2, a sign bit 0xFFC00000 and code 4, +inf stays, a
// NaN comes out quiet, a subnormal gets its logarithm).

struct LogFloatReduced
{
    int e;
    float m; // x = m 2^e, m in [0.7071, 1.4142)
};

LogFloatReduced logFloatReduce(float x);

// s P(s^2) + e ln 2.
float logFloatPolynomial(float s, int e);

// The group path's s = (m - 1) / (m + 1).
float logFloatGroupReduced(float m);

// The result of a lane whose computed value is `computed`; the code of the
// first bad one into `code` while it is 0.
float logFloatLane(float x, const LogFloatReduced& reduced, float computed, int& code);

// In place: count elements from `first` by the group path; the 8 elements
// from `first` as one block of the two-pass path.
void logFloatGroupModel(std::vector<float>& x, std::size_t first, std::size_t count, int& code);
void logFloatBlockModel(std::vector<float>& x, std::size_t first, int& code);
