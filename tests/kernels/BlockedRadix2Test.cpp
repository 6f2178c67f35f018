// The large-order FFT's blocked radix-2 passes, for every set that has them:
// blocks transformed in double and laid out in bit-reversed block order,
// combined into the transform of the whole against FFTW in double, with the
// table entries the passes must not read set to NaN; the chunk size and the
// direction argument changing no bit; and fewer than two blocks left as
// they are.

#include "tests/kernels/FftwReference.h"
#include "tests/kernels/RealFftModel.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace blockedRadix2Test
{
namespace
{
using fftwReference::withinBound;
using realFftTest::errorBound;
using realFftTest::randomValues;
using realFftTest::sameBits;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

class BlockedRadix2 : public KernelSetTest
{
protected:
    using Passes = void (*)(float*, int, int, const float*, int, int);

    Passes passes(int sign) const { return sign < 0 ? set().blockedRadix2.forward : set().blockedRadix2.inverse; }
};

// The table of N values: entry k = e^(-2 pi i k / 2N) for even k below N / 2,
// every other entry up to N (odd k, and the N / 2 past the table's end) NaN,
// which no pass may read.
std::vector<float> poisonedTable(int points)
{
    std::vector<float> table(2 * static_cast<std::size_t>(points), kNan);
    for (int k = 0; k < points / 2; k += 2)
    {
        const double angle = std::numbers::pi * k / points;
        table[2 * k] = static_cast<float>(std::cos(angle));
        table[2 * k + 1] = static_cast<float>(-std::sin(angle));
    }
    return table;
}

// The input of the passes for the interleaved values z: block r the
// transform (sign) in double, rounded, of z[rev(r) + n blocks], n < block.
std::vector<float> transformedBlocks(const std::vector<float>& z, int blocks, int block, int sign)
{
    const int bits = std::countr_zero(static_cast<unsigned>(blocks));
    std::vector<float> out(z.size());
    std::vector<float> part(2 * static_cast<std::size_t>(block));
    for (int r = 0; r < blocks; ++r)
    {
        const std::int64_t first = realFftModel::reverseBits(r, bits);
        for (int n = 0; n < block; ++n)
        {
            part[2 * n] = z[2 * (first + std::int64_t{n} * blocks)];
            part[2 * n + 1] = z[2 * (first + std::int64_t{n} * blocks) + 1];
        }
        const std::vector<double> spectrum = fftwReference::complexDft(part.data(), block, sign);
        for (std::size_t i = 0; i < spectrum.size(); ++i)
            out[2 * static_cast<std::size_t>(r) * block + i] = static_cast<float>(spectrum[i]);
    }
    return out;
}

struct Case
{
    int block;
    int blocks;
    int chunk; // against the legs: below them, equal, or the whole pair and more
};

// Two blocks to 256, blocks of 8 (one AVX vector a half) to 256, chunks
// below the first legs, equal to them, of whole pairs, past the last pair,
// and of 12 (no power of two: chunks that straddle the second half).
constexpr Case kCases[] = {
    {8, 2, 4}, {8, 2, 8}, {8, 4, 16}, {16, 4, 256}, {32, 8, 12}, {16, 64, 8}, {256, 16, 32}, {8, 256, 4}, {64, 2, 64},
};

// The transform of all N values against FFTW's, in both directions and at
// offsets on and off the 16- and 32-byte grids (4: off the complex values'
// 8-byte grid too); nothing written around the data, no NaN read.
TEST_P(BlockedRadix2, CombineTransformedBlocksIntoTheDft)
{
    for (const Case& c : kCases)
    {
        const int points = c.block * c.blocks;
        const std::vector<float> z = randomValues(2 * static_cast<std::size_t>(points), 500u + points);
        const std::vector<float> table = poisonedTable(points);
        const double bound = errorBound(std::countr_zero(static_cast<unsigned>(points)));
        for (int sign : {-1, 1})
        {
            const std::vector<float> blocks = transformedBlocks(z, c.blocks, c.block, sign);
            const std::vector<double> reference = fftwReference::complexDft(z.data(), points, sign);
            for (std::size_t offset : {0u, 4u, 8u, 16u})
            {
                SCOPED_TRACE(::testing::Message() << c.blocks << " blocks of " << c.block << ", chunk " << c.chunk
                                                  << (sign < 0 ? ", forward" : ", inverse") << ", offset " << offset);
                GuardedBuffer data(blocks.size() * sizeof(float), offset);
                data.assign(blocks);
                passes(sign)(data.as<float>(), points, c.block, table.data(), sign, c.chunk);
                EXPECT_TRUE(withinBound(data.values<float>(), reference, bound));
                EXPECT_TRUE(data.guardsIntact());
            }
        }
    }
}

// Chunks change only the order of independent butterflies, and the
// direction is the routine's: every chunk size and direction argument gives
// the bits of one call over whole pairs.
TEST_P(BlockedRadix2, ChunkSizeAndDirectionArgumentChangeNoBit)
{
    constexpr int kBlock = 16;
    constexpr int kBlocks = 16;
    constexpr int kPoints = kBlock * kBlocks;
    const std::vector<float> table = poisonedTable(kPoints);
    for (int sign : {-1, 1})
    {
        const std::vector<float> blocks = transformedBlocks(randomValues(2 * kPoints, 600u), kBlocks, kBlock, sign);
        std::vector<float> whole = blocks;
        passes(sign)(whole.data(), kPoints, kBlock, table.data(), sign, kPoints);
        for (int chunk : {4, 8, 12, 16, 20, 32, 64, 128})
        {
            for (int direction : {-1, 0, 1, 12345})
            {
                SCOPED_TRACE(::testing::Message() << (sign < 0 ? "forward" : "inverse") << ", chunk " << chunk
                                                  << ", direction " << direction);
                std::vector<float> data = blocks;
                passes(sign)(data.data(), kPoints, kBlock, table.data(), direction, chunk);
                EXPECT_TRUE(sameBits(data, whole));
            }
        }
    }
}

// One block, or none (a block longer than the data, or no data): the
// passes return at once, the data's bits as they were though every table
// entry is NaN.
TEST_P(BlockedRadix2, FewerThanTwoBlocksLeaveTheDataAsItWas)
{
    struct Short
    {
        int length;
        int block;
    };
    const std::vector<float> table(256, kNan);
    for (const Short s : {Short{8, 8}, Short{64, 64}, Short{8, 16}, Short{64, 128}, Short{0, 8}})
    {
        const std::vector<float> in = randomValues(128, 700u + s.length);
        for (int sign : {-1, 1})
        {
            SCOPED_TRACE(::testing::Message()
                         << s.length << " values in blocks of " << s.block << (sign < 0 ? ", forward" : ", inverse"));
            GuardedBuffer data(in.size() * sizeof(float), 0);
            data.assign(in);
            passes(sign)(data.as<float>(), s.length, s.block, table.data(), sign, 4);
            EXPECT_TRUE(sameBits(data.values<float>(), in));
            EXPECT_TRUE(data.guardsIntact());
        }
    }
}
} // namespace

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(BlockedRadix2, blockedRadix2.forward);
} // namespace blockedRadix2Test
