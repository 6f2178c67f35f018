// The SSE sets' large-order FFT kernels, for every set that has them: the
// bit reversals against the scalar reversal, the row copies against the
// layouts they move between, each radix stage against a model of its stage
// in double; and the SSE4 set's build of the shared kernels giving the
// SSE3 build's bits.

#include "kernels/common/FftSharedTables.h"
#include "kernels/common/LargeBitReversal.h"
#include "tests/kernels/LargeOrderTestSupport.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace largeFftKernelsTest
{
using realFftTest::AlignedFloats;
using realFftTest::randomValues;
using realFftTest::sameBits;
using Complex = std::complex<double>;

class LargeFftKernels : public KernelSetTest
{
};

std::vector<std::int32_t> swapList(int bits)
{
    std::vector<std::int32_t> list((std::size_t{1} << (bits > 2 ? bits - 2 : 0)) + 16);
    buildSwapPairList(bits, list.data());
    return list;
}

std::vector<std::int32_t> bitReversalIndex(int m)
{
    std::vector<std::int32_t> index((std::size_t{1} << (m - 2)) + 1);
    buildBitReversalIndex(m, index.data());
    return index;
}

// The 4096-value tile at 16-, 8- and 4-byte aligned addresses (each its own
// moves), and 256 values by the 8-bit list: the reversal, nothing written
// around it.
TEST_P(LargeFftKernels, SwapListReversesATileAtEachAlignment)
{
    for (int bits : {12, 8})
    {
        const std::vector<std::int32_t> list = swapList(bits);
        const std::size_t points = std::size_t{1} << bits;
        const std::vector<float> in = randomValues(2 * points, 40u + static_cast<unsigned>(bits));
        const std::vector<float> expected = largeOrderTest::bitReversed(in, bits);
        for (std::size_t offset : {0u, 8u, 4u, 12u, 20u})
        {
            SCOPED_TRACE(::testing::Message() << bits << " bits, offset " << offset);
            GuardedBuffer data(in.size() * sizeof(float), offset);
            data.assign(in);
            set().largeFft.bitReverseSwapInPlace(data.as<float>(), static_cast<std::int64_t>(points), list.data());
            EXPECT_TRUE(sameBits(data.values<float>(), expected));
            EXPECT_TRUE(data.guardsIntact());
        }
    }
}

TEST_P(LargeFftKernels, SwapListLeavesFewerThanFourValues)
{
    const std::vector<std::int32_t> list = swapList(2);
    const std::vector<float> in = randomValues(8, 41u);
    for (std::int64_t count = 0; count < 4; ++count)
    {
        AlignedFloats data(in.size());
        data.assign(in);
        set().largeFft.bitReverseSwapInPlace(data.data(), count, list.data());
        EXPECT_TRUE(sameBits(data.values(), in)) << count;
    }
    AlignedFloats data(in.size());
    data.assign(in);
    set().largeFft.bitReverseSwapInPlace(data.data(), 4, list.data());
    EXPECT_TRUE(sameBits(data.values(), largeOrderTest::bitReversed(in, 2)));
}

// The index-driven permutations, in place and copying, at 16-, 8- and
// 4-byte alignment: 8 values (their own moves), the tiles up to 65536 values
// and above it (the copy walking the destination); the source kept.
TEST_P(LargeFftKernels, IndexPermutationsReverseEverySize)
{
    for (int m : {3, 4, 9, 17})
    {
        const std::size_t points = std::size_t{1} << m;
        const auto length = static_cast<std::int64_t>(points);
        const std::vector<std::int32_t> index = bitReversalIndex(m);
        const std::vector<float> input = randomValues(2 * points, 42u + static_cast<unsigned>(m));
        const std::vector<float> expected = largeOrderTest::bitReversed(input, m);
        for (std::size_t offset : {std::size_t{0}, std::size_t{8}, std::size_t{4}})
        {
            SCOPED_TRACE(::testing::Message() << "m " << m << ", offset " << offset);
            AlignedFloats data(2 * points, offset);
            data.assign(input);
            set().largeFft.bitReversePermuteInPlace(data.data(), length, index.data());
            EXPECT_TRUE(sameBits(data.values(), expected)) << "in place";

            AlignedFloats src(2 * points, 12 - offset);
            AlignedFloats dst(2 * points, offset);
            src.assign(input);
            set().largeFft.bitReversePermuteCopy(src.data(), dst.data(), length, index.data());
            EXPECT_TRUE(sameBits(dst.values(), expected)) << "copy";
            EXPECT_TRUE(sameBits(src.values(), input));
        }
    }
}

// 4-blocks (four real parts, then four imaginary parts) as interleaved pairs.
std::vector<float> fromFourBlocks(const std::vector<float>& blocks)
{
    std::vector<float> pairs(blocks.size());
    for (std::size_t p = 0; p < blocks.size() / 2; ++p)
    {
        pairs[2 * p] = blocks[8 * (p / 4) + p % 4];
        pairs[2 * p + 1] = blocks[8 * (p / 4) + 4 + p % 4];
    }
    return pairs;
}

// Rows of a strided array gathered into a block and scattered back: as
// they were (iInterleave 0), or each 4-block as four interleaved pairs
// (iInterleave 1); the gaps between the rows untouched. Strided data at
// each 4-byte offset of the 16-byte grid, with even and odd strides.
TEST_P(LargeFftKernels, GatherThenScatterWithAndWithoutInterleaving)
{
    constexpr int kRows = 16;
    constexpr int kCols = 64;
    constexpr float kUntouched = 9.5f;
    for (std::int64_t stride : {std::int64_t{256}, std::int64_t{75}})
    {
        const auto floats = static_cast<std::size_t>(2 * stride * kRows);
        const std::vector<float> strided = randomValues(floats, 43u);
        for (std::size_t offset : {0u, 4u, 8u, 12u})
        {
            SCOPED_TRACE(::testing::Message() << "stride " << stride << ", offset " << offset);
            AlignedFloats src(floats, offset);
            src.assign(strided);
            AlignedFloats block(2 * kRows * kCols);
            set().largeFft.gatherRows(src.data(), block.data(), stride, kRows, kCols);
            for (int r = 0; r < kRows; ++r)
                ASSERT_EQ(std::memcmp(&block[2 * r * kCols], &strided[static_cast<std::size_t>(2 * r * stride)],
                                      2 * kCols * sizeof(float)),
                          0)
                    << "row " << r;

            for (int interleave : {0, 1})
            {
                AlignedFloats dst(floats, offset);
                dst.assign(std::vector<float>(floats, kUntouched));
                set().largeFft.scatterRows(dst.data(), block.data(), stride, kRows, kCols, interleave);
                std::vector<float> expected(floats, kUntouched);
                for (int r = 0; r < kRows; ++r)
                {
                    const std::vector<float> row(&block[2 * r * kCols], &block[2 * (r + 1) * kCols]);
                    const std::vector<float> placed = interleave == 1 ? fromFourBlocks(row) : row;
                    std::memcpy(&expected[static_cast<std::size_t>(2 * r * stride)], placed.data(),
                                placed.size() * sizeof(float));
                }
                EXPECT_TRUE(sameBits(dst.values(), expected)) << "interleave " << interleave;
            }
        }
    }
}

// A radix stage's shape: radix, span and group count.
struct StageShape
{
    int radix;
    int span;
    int groups;
};

// Value p of 4-blocks: the real part at lane p % 4 of block p / 4, the
// imaginary part four floats later.
Complex blockValue(const std::vector<float>& blocks, std::int64_t p)
{
    const auto at = static_cast<std::size_t>(8 * (p / 4) + p % 4);
    return {blocks[at], blocks[at + 4]};
}

int reversedLeg(int s, int radix)
{
    return radix == 8 ? ((s & 1) << 2 | (s & 2) | (s >> 2)) : ((s & 1) << 1 | (s >> 1));
}

// The twiddle of power p for position j (its lane j % 4) from a table of
// four cosines and four negated sines per vector; conjugated for the
// inverse.
Complex tableTwiddle(const float* vector, std::int64_t j, bool inverse)
{
    const Complex w(vector[j % 4], vector[4 + j % 4]);
    return inverse ? std::conj(w) : w;
}

// The stage in double: every group and position, its legs turned by the
// table's powers and combined by the R-point DFT. The compact last stage
// derives the second half's twiddles by exact turns.
std::vector<Complex> modelStage(const std::vector<float>& blocks, const std::vector<float>& table, StageShape shape,
                                bool inverse)
{
    const int radix = shape.radix;
    const std::int64_t span = shape.span;
    const bool compact = radix == 4 && shape.groups == 1;
    const double sign = inverse ? 1.0 : -1.0;
    const Complex turnEighth = Complex(1.0, -1.0) * std::sqrt(0.5);
    std::vector<Complex> out(static_cast<std::size_t>(shape.groups * radix * span));
    for (std::int64_t g = 0; g < shape.groups; ++g)
        for (std::int64_t j = 0; j < span; ++j)
        {
            Complex power[8];
            power[0] = 1.0;
            if (compact)
            {
                const std::int64_t first = j % (span / 2);
                const float* t = table.data() + 16 * (first / 4);
                Complex t1 = tableTwiddle(t, j, false);
                Complex t2 = tableTwiddle(t + 8, j, false);
                if (j >= span / 2)
                {
                    t1 *= turnEighth;
                    t2 *= Complex(0.0, -1.0);
                }
                power[1] = t1;
                power[2] = t2;
                power[3] = t1 * t2;
                if (inverse)
                    for (int p = 1; p < 4; ++p)
                        power[p] = std::conj(power[p]);
            }
            else
            {
                const float* run = table.data() + 8 * (radix - 1) * (j / 4);
                for (int p = 1; p < radix; ++p)
                    power[p] = tableTwiddle(run + 8 * (p - 1), j, inverse);
            }
            Complex y[8];
            for (int s = 0; s < radix; ++s)
            {
                const int p = reversedLeg(s, radix);
                y[p] = blockValue(blocks, g * radix * span + j + s * span) * power[p];
            }
            for (int k = 0; k < radix; ++k)
            {
                Complex sum = 0.0;
                for (int p = 0; p < radix; ++p)
                    sum += y[p] * std::polar(1.0, sign * 2.0 * std::numbers::pi * p * k / radix);
                out[static_cast<std::size_t>(g * radix * span + j + k * span)] = sum;
            }
        }
    return out;
}

// Unit twiddles at random angles, as many vectors as the stage reads.
std::vector<float> randomTable(StageShape shape, unsigned seed)
{
    const bool compact = shape.radix == 4 && shape.groups == 1;
    const std::size_t vectors = compact ? static_cast<std::size_t>(shape.span / 4)
                                        : static_cast<std::size_t>(shape.span / 4 * (shape.radix - 1));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * std::numbers::pi);
    std::vector<float> table(8 * vectors);
    for (std::size_t v = 0; v < vectors; ++v)
        for (int l = 0; l < 4; ++l)
        {
            const double a = angle(random);
            table[8 * v + l] = static_cast<float>(std::cos(a));
            table[8 * v + 4 + l] = static_cast<float>(-std::sin(a));
        }
    return table;
}

using StageKernel = void (*)(float* pData, int iSpan, int iGroups, const float* pTwiddles);

StageKernel stageKernel(const LargeFftKernelFamily& family, int radix, bool inverse)
{
    if (radix == 8)
        return inverse ? family.radix8PassInverse : family.radix8PassForward;
    return inverse ? family.radix4PassInverse : family.radix4PassForward;
}

// Radix 8 and radix 4 over one and several groups, and the compact last
// stage over spans of 8 (one run a half) to 256; within single-precision
// rounding of the model (a wrong power, turn or sign is off by order 1).
TEST_P(LargeFftKernels, EachStageMatchesItsModel)
{
    const StageShape shapes[] = {{8, 4, 1},  {8, 32, 3}, {8, 128, 2}, {4, 4, 5},
                                 {4, 64, 4}, {4, 8, 1},  {4, 128, 1}, {4, 256, 1}};
    for (const StageShape& shape : shapes)
        for (bool inverse : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "radix " << shape.radix << ", span " << shape.span << ", groups "
                                              << shape.groups << (inverse ? ", inverse" : ", forward"));
            const auto floats = static_cast<std::size_t>(2 * shape.groups * shape.radix * shape.span);
            const std::vector<float> input = randomValues(floats, 44u + static_cast<unsigned>(shape.span));
            const std::vector<float> table = randomTable(shape, 45u + static_cast<unsigned>(shape.groups));
            AlignedFloats data(floats);
            data.assign(input);
            stageKernel(set().largeFft, shape.radix, inverse)(data.data(), shape.span, shape.groups, table.data());
            const std::vector<Complex> expected = modelStage(input, table, shape, inverse);
            const std::vector<float> got = data.values();
            const double tolerance = 4e-6 * shape.radix;
            for (std::size_t p = 0; p < expected.size(); ++p)
            {
                const Complex value = blockValue(got, static_cast<std::int64_t>(p));
                ASSERT_LE(std::abs(value - expected[p]), tolerance) << "position " << p;
            }
        }
}

// The eighth-of-a-turn factor is the float 0x3F3504F3: one value of power
// 1 under unit twiddles lands on e^(-+i pi/4) exactly that, in the radix-8
// butterfly and in the derived twiddles of the compact stage's second half.
TEST_P(LargeFftKernels, EighthTurnsBySqrtHalfAsTheNearestFloat)
{
    constexpr std::uint32_t kSqrtHalfBits = 0x3F3504F3;
    for (bool inverse : {false, true})
    {
        for (StageShape shape : {StageShape{8, 4, 1}, StageShape{4, 8, 1}})
        {
            SCOPED_TRACE(::testing::Message() << "radix " << shape.radix << (inverse ? ", inverse" : ", forward"));
            const bool radix8 = shape.radix == 8;
            std::vector<float> table(radix8 ? 7 * 8 : 16, 0.0f);
            for (std::size_t v = 0; v < table.size(); v += 8)
                std::fill(table.begin() + static_cast<std::ptrdiff_t>(v),
                          table.begin() + static_cast<std::ptrdiff_t>(v + 4), 1.0f);
            // Radix 8: leg 4 carries power 1 at position 0. The compact
            // stage: leg 2 carries power 1, at position 4 of the second half.
            AlignedFloats data(static_cast<std::size_t>(2 * shape.radix * shape.span));
            data.assign(std::vector<float>(data.size(), 0.0f));
            const std::size_t at = radix8 ? 8 * 4 : 8 * 2 * 2 + 8;
            data[at] = 1.0f;
            stageKernel(set().largeFft, shape.radix, inverse)(data.data(), shape.span, shape.groups, table.data());
            // Output 1 of radix 8 (block 1, lane 0); output 0 of the compact
            // stage at position 4 (block 1).
            const float re = data[8];
            const float im = data[12];
            EXPECT_EQ(floatBits(re), kSqrtHalfBits);
            EXPECT_EQ(floatBits(inverse ? im : -im), kSqrtHalfBits);
        }
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(LargeFftKernels, largeFft.gatherRows);

// The SSE4 set's build of the ten shared kernels gives the SSE3 build's
// bits on the same random data, at every 4-byte alignment where a kernel
// has alignment paths.
class LargeFftKernelsAcrossSets : public Sse4KernelTest
{
protected:
    static const LargeFftKernelFamily& family(const char* name)
    {
        for (const KernelSetDescriptor& set : kernelSets())
            if (set.name == name)
                return set.largeFft;
        throw std::invalid_argument(name);
    }

    const LargeFftKernelFamily& sse3 = family("sse3");
    const LargeFftKernelFamily& sse4 = family("sse4");
};

TEST_F(LargeFftKernelsAcrossSets, PermutationsAndRowCopiesGiveTheSameBits)
{
    const std::vector<std::int32_t> list = swapList(12);
    const std::vector<float> tile = randomValues(2 * 4096, 46u);
    constexpr int kRows = 16;
    constexpr int kCols = 32;
    constexpr std::int64_t kStride = 128;
    const std::vector<float> strided = randomValues(2 * kStride * kRows, 47u);
    for (std::size_t offset : {0u, 4u, 8u, 12u})
    {
        SCOPED_TRACE(offset);
        AlignedFloats a(tile.size(), offset);
        AlignedFloats b(tile.size(), offset);
        a.assign(tile);
        b.assign(tile);
        sse3.bitReverseSwapInPlace(a.data(), 4096, list.data());
        sse4.bitReverseSwapInPlace(b.data(), 4096, list.data());
        EXPECT_TRUE(sameBits(a.values(), b.values())) << "swap list";

        for (int m : {10, 17})
        {
            const std::size_t points = std::size_t{1} << m;
            const std::vector<std::int32_t> index = bitReversalIndex(m);
            const std::vector<float> input = randomValues(2 * points, 48u + static_cast<unsigned>(m));
            AlignedFloats x(2 * points, offset);
            AlignedFloats y(2 * points, offset);
            x.assign(input);
            y.assign(input);
            sse3.bitReversePermuteInPlace(x.data(), static_cast<std::int64_t>(points), index.data());
            sse4.bitReversePermuteInPlace(y.data(), static_cast<std::int64_t>(points), index.data());
            EXPECT_TRUE(sameBits(x.values(), y.values())) << "in place " << m;
            AlignedFloats src(2 * points, 12 - offset);
            src.assign(input);
            sse3.bitReversePermuteCopy(src.data(), x.data(), static_cast<std::int64_t>(points), index.data());
            sse4.bitReversePermuteCopy(src.data(), y.data(), static_cast<std::int64_t>(points), index.data());
            EXPECT_TRUE(sameBits(x.values(), y.values())) << "copy " << m;
        }

        AlignedFloats rows(strided.size(), offset);
        rows.assign(strided);
        AlignedFloats gathered3(2 * kRows * kCols);
        AlignedFloats gathered4(2 * kRows * kCols);
        sse3.gatherRows(rows.data(), gathered3.data(), kStride, kRows, kCols);
        sse4.gatherRows(rows.data(), gathered4.data(), kStride, kRows, kCols);
        EXPECT_TRUE(sameBits(gathered3.values(), gathered4.values())) << "gather";
        for (int interleave : {0, 1})
        {
            AlignedFloats x(strided.size(), offset);
            AlignedFloats y(strided.size(), offset);
            x.assign(strided);
            y.assign(strided);
            sse3.scatterRows(x.data(), gathered3.data(), kStride, kRows, kCols, interleave);
            sse4.scatterRows(y.data(), gathered3.data(), kStride, kRows, kCols, interleave);
            EXPECT_TRUE(sameBits(x.values(), y.values())) << "scatter " << interleave;
        }
    }
}

TEST_F(LargeFftKernelsAcrossSets, RadixStagesGiveTheSameBits)
{
    const StageShape shapes[] = {{8, 4, 3}, {8, 128, 2}, {4, 16, 4}, {4, 8, 1}, {4, 128, 1}};
    for (const StageShape& shape : shapes)
        for (bool inverse : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "radix " << shape.radix << ", span " << shape.span << ", groups "
                                              << shape.groups << (inverse ? ", inverse" : ", forward"));
            const auto floats = static_cast<std::size_t>(2 * shape.groups * shape.radix * shape.span);
            const std::vector<float> input = randomValues(floats, 49u + static_cast<unsigned>(shape.span));
            const std::vector<float> table = randomTable(shape, 50u);
            AlignedFloats x(floats);
            AlignedFloats y(floats);
            x.assign(input);
            y.assign(input);
            stageKernel(sse3, shape.radix, inverse)(x.data(), shape.span, shape.groups, table.data());
            stageKernel(sse4, shape.radix, inverse)(y.data(), shape.span, shape.groups, table.data());
            EXPECT_TRUE(sameBits(x.values(), y.values()));
        }
}

// The checked copies: the same codes, and the same bytes at every offset
// pair of the 16-byte grid.
TEST_F(LargeFftKernelsAcrossSets, CheckedCopiesGiveTheSameResults)
{
    std::uint8_t byte = 0;
    for (const LargeFftKernelFamily* set : {&sse3, &sse4})
    {
        EXPECT_EQ(set->copyBytes(nullptr, &byte, 0), kernelNullPointer);
        EXPECT_EQ(set->copyBytes(&byte, nullptr, 1), kernelNullPointer);
        EXPECT_EQ(set->copyBytes(&byte, &byte, 0), kernelBadLength);
    }
    const std::vector<float> source = randomValues(1100, 51u);
    for (int bytes : {1, 63, 64, 1000, 4109})
        for (std::size_t from = 0; from < 16; ++from)
            for (std::size_t to = 0; to < 16; ++to)
            {
                GuardedBuffer src(static_cast<std::size_t>(bytes), from, GuardSide::after, 16);
                std::memcpy(src.data(), source.data(), static_cast<std::size_t>(bytes));
                GuardedBuffer x(static_cast<std::size_t>(bytes), to, GuardSide::after, 16);
                GuardedBuffer y(static_cast<std::size_t>(bytes), to, GuardSide::after, 16);
                ASSERT_EQ(sse3.copyBytes(src.data(), x.data(), bytes), kernelOk);
                ASSERT_EQ(sse4.copyBytes(src.data(), y.data(), bytes), kernelOk);
                ASSERT_EQ(x.values<std::uint8_t>(), y.values<std::uint8_t>()) << bytes << " " << from << " " << to;
            }
}
} // namespace largeFftKernelsTest
