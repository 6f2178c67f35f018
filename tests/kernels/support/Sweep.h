#pragma once

#include "tests/kernels/support/GuardedBuffer.h"

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

// The sweep every kernel is tested over: each length of 0..70 (every head
// and tail a 16-element loop can leave) and a few large ones, at each byte
// offset 0..31 from a 32-byte boundary (off the 4-byte grid included), with
// the inaccessible page after the arrays and then before them.

// 0..70, then a few large lengths whose tails differ.
const std::vector<int>& sweepLengths();

constexpr std::size_t kSweepOffsets = 32;

struct SweepPoint
{
    int length;
    std::size_t offset; // of the first array; see sweepArrayOffset
    GuardSide side;
};

// Array k of a point sits at (k + 1) * offset modulo 32, so that as the
// offset runs through the sweep, every array meets every alignment, and
// neighbouring arrays every relative alignment (all of them 32-byte aligned
// at offset 0).
std::size_t sweepArrayOffset(const SweepPoint& point, int array);

// "length 17, offset 3, page after": for SCOPED_TRACE and failure messages.
std::string describe(const SweepPoint& point);

// Calls body at every point of the sweep over the given lengths.
void forEachSweepPoint(const std::vector<int>& lengths, const std::function<void(const SweepPoint&)>& body);

// The arrays of a kernel in the order of its arguments.
enum class ArrayRole
{
    input,  // read only: must come back unchanged
    inOut,  // read and written (pSrcDst)
    output, // written only: starts as a pattern that no result has
};

struct SweepArray
{
    ArrayRole role;
    int floatsPerElement = 1; // 2 for interleaved complex arrays
};

// One float vector per array, floatsPerElement * length floats each.
using SweepValues = std::vector<std::vector<float>>;

struct SweepOptions
{
    std::vector<int> lengths = sweepLengths();

    // The value of element `index` of input or in-out array `array`; by
    // default uniform in [-4, 4).
    std::function<float(std::mt19937& rng, int array, std::size_t index)> input;

    // Largest distance in ulps between the oracle's and the kernel's
    // values; 0 asks for the same bits (same NaN bits too, unless
    // anyNanMatches).
    int maxUlps = 0;
    bool anyNanMatches = false;
};

// Runs a kernel against its oracle over the sweep. For each length the
// inputs are drawn once and the oracle computes, on plain vectors, the
// expected in-out and output arrays; then at every offset and guard side the
// kernel runs on guarded copies, and its outputs must equal the oracle's,
// its inputs stay unchanged and every guard stay intact. Stops at the first
// point that fails, naming it.
//
// kernel receives the arrays' addresses in argument order (possibly off the
// float grid: pass them on, never dereference them) and the length; oracle
// receives the arrays' values, in-out and output ones to overwrite.
void sweepAgainstOracle(const std::vector<SweepArray>& arrays,
                        const std::function<void(float* const* arrays, int length)>& kernel,
                        const std::function<void(SweepValues& values, int length)>& oracle,
                        const SweepOptions& options = {});
