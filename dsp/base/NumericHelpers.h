#pragma once

#include <cstdint>

// The smallest power of two not below n (n itself when it is one; 1 for n up
// to 1). n must not exceed 2^30.
int nextPowerOfTwo(int n);

// n evenly spaced values from a towards b: out[i] = i * step + a, with step
// = (b - a) / (n - 1) when endpoint is set (b is the last value) and
// (b - a) / n otherwise. A single value with endpoint set is a. Nothing is
// written when n is not positive.
void linspace(float* out, int n, float a, float b, bool endpoint);

// The integer form: step = (end - start) / (n - 1 or n) in truncating
// integer division, out[i] = start + i * step. A single value with endpoint
// set is start.
void linspaceInt(int* out, int n, int start, int end, bool endpoint);

// The smallest of x[0 .. n-1] and the first index holding it; index -1 and
// minimum 0 when n is not positive.
void findMinimum(const float* x, int n, float& minimum, int& index);

// How many of the first numOfFrames samples of the numOfChannels channels
// are NaN or infinite.
std::int64_t countNonFinite(const float* const* channels, int numOfChannels, int numOfFrames);

// How many of them are finite and of a magnitude above limit.
std::int64_t countFiniteAbove(const float* const* channels, int numOfChannels, int numOfFrames, float limit);

// Sorts values in place, descending for order 1 and ascending otherwise,
// moving indices along with them. An exchange sort, quadratic in n; it does
// not keep equal values in their original order.
void sortDescendingWithIndex(float* values, int* indices, int n, int order);
