#pragma once

#include "tests/kernels/RealFftModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The layouts of the large-order FFT's tests: interleaved complex values in
// bit-reversed order, and the 8-blocks (8 real parts, then 8 imaginary
// parts) the AVX set's leaves and levels leave, or the 4-blocks of the SSE
// sets'.
namespace largeOrderTest
{
// Value i of the 2^m interleaved values moved to rev_m(i).
inline std::vector<float> bitReversed(const std::vector<float>& values, int m)
{
    std::vector<float> out(values.size());
    for (std::int64_t i = 0; i < (std::int64_t{1} << m); ++i)
    {
        const std::int64_t to = realFftModel::reverseBits(i, m);
        out[2 * to] = values[2 * i];
        out[2 * to + 1] = values[2 * i + 1];
    }
    return out;
}

inline std::vector<float> toBlocks(const std::vector<float>& interleaved)
{
    std::vector<float> out(interleaved.size());
    for (std::size_t p = 0; p < interleaved.size() / 2; ++p)
    {
        out[16 * (p / 8) + p % 8] = interleaved[2 * p];
        out[16 * (p / 8) + 8 + p % 8] = interleaved[2 * p + 1];
    }
    return out;
}

inline std::vector<float> fromBlocks(const std::vector<float>& blocks)
{
    std::vector<float> out(blocks.size());
    for (std::size_t p = 0; p < blocks.size() / 2; ++p)
    {
        out[2 * p] = blocks[16 * (p / 8) + p % 8];
        out[2 * p + 1] = blocks[16 * (p / 8) + 8 + p % 8];
    }
    return out;
}
// Interleaved values from blocks of `width` real parts, then `width`
// imaginary parts.
inline std::vector<float> fromBlocksOf(const std::vector<float>& blocks, std::size_t width)
{
    std::vector<float> out(blocks.size());
    for (std::size_t p = 0; p < blocks.size() / 2; ++p)
    {
        out[2 * p] = blocks[2 * width * (p / width) + p % width];
        out[2 * p + 1] = blocks[2 * width * (p / width) + width + p % width];
    }
    return out;
}
} // namespace largeOrderTest
