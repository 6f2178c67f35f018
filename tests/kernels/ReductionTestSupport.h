#pragma once

// Shared by the tests of the reduction kernels: arrays placed at a chosen
// offset in guarded memory, and the data they are fed.

#include "tests/kernels/support/GuardedBuffer.h"

#include <cstddef>
#include <random>
#include <vector>

// A guarded copy of values, its first element `offset` bytes past a 32-byte
// boundary.
template <typename T>
GuardedBuffer placedCopy(const std::vector<T>& values, std::size_t offset, GuardSide side = GuardSide::after)
{
    GuardedBuffer buffer(values.size() * sizeof(T), offset, side);
    buffer.assign(values);
    return buffer;
}

// count values uniform in [low, high).
inline std::vector<float> uniformFloats(std::mt19937& rng, std::size_t count, float low = -4.0f, float high = 4.0f)
{
    std::uniform_real_distribution<float> value(low, high);
    std::vector<float> values(count);
    for (float& x : values)
        x = value(rng);
    return values;
}

// Every byte offset within 32 bytes: each alignment, off the 4-byte grid too.
inline std::vector<std::size_t> allOffsets()
{
    std::vector<std::size_t> offsets;
    for (std::size_t offset = 0; offset < 32; ++offset)
        offsets.push_back(offset);
    return offsets;
}
