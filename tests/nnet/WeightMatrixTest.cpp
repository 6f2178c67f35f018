#include "dsp/vectorops/VectorOps.h"
#include "nnet/Model.h"
#include "nnet/WeightMatrix.h"

#include "ModelText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace
{
using nnet::Index;
using nnet::WeightMatrix;

// Every kernel this processor runs: the portable one always.
std::vector<WeightMatrix::Kernel> kernelsHere()
{
    std::vector<WeightMatrix::Kernel> kernels{WeightMatrix::Kernel::portable};
    if (WeightMatrix::fastestKernel() == WeightMatrix::Kernel::avx)
        kernels.push_back(WeightMatrix::Kernel::avx);
    return kernels;
}

TEST(WeightMatrix, EveryKernelMatchesTheDefinitionAtOddSizesAndStrides)
{
    // Row counts around the kernel's blocks of rows, columns around its
    // strips of 16, and left-hand rows that overlap (stride below the depth,
    // as convolution windows do), touch or leave gaps.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (WeightMatrix::Kernel kernel : kernelsHere())
        for (Index count : {1, 5, 6, 7, 13})
            for (Index depth : {1, 3, 40})
                for (Index cols : {1, 15, 16, 17, 40, 64})
                    for (Index stride : {std::max<Index>(1, depth / 3), depth, depth + 2})
                    {
                        std::vector<float> w(std::size_t(depth * cols));
                        for (float& v : w)
                            v = uniform(random);
                        // Exactly as large as the rows read, so that the
                        // sanitizer build sees any read beyond them.
                        std::vector<float> in(std::size_t((count - 1) * stride + depth));
                        for (float& v : in)
                            v = uniform(random);

                        const WeightMatrix matrix(w.data(), depth, cols, kernel);
                        EXPECT_EQ(matrix.rows(), depth);
                        EXPECT_EQ(matrix.cols(), cols);
                        std::vector<float> out(std::size_t(count * cols));
                        matrix.multiply(in.data(), count, stride, out.data());

                        SCOPED_TRACE("kernel " + std::to_string(int(kernel)) + ", " + std::to_string(count) + " x " +
                                     std::to_string(depth) + " x " + std::to_string(cols) + ", stride " +
                                     std::to_string(stride));
                        for (Index i = 0; i < count; ++i)
                            for (Index j = 0; j < cols; ++j)
                            {
                                double expected = 0;
                                for (Index r = 0; r < depth; ++r)
                                    expected += double(in[std::size_t(i * stride + r)]) * w[std::size_t(r * cols + j)];
                                ASSERT_NEAR(out[std::size_t(i * cols + j)], expected, 1e-5) << i << ", " << j;
                            }
                    }
}

std::vector<float> uniformValues(std::size_t n, std::mt19937& random)
{
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> values(n);
    for (float& v : values)
        v = uniform(random);
    return values;
}

// The bits of a float, so that NaN compares equal to itself and -0 differs
// from +0.
std::vector<std::uint32_t> bitsOf(const std::vector<float>& values)
{
    std::vector<std::uint32_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

TEST(WeightMatrix, EveryKernelFinishesItsProductsWithTheBiasThenTheRectifier)
{
    // Counts across the kernel's blocks and groups of rows, columns across its
    // strips. One input row is NaN, which the rectifier passes on. The AVX
    // kernel's rows are each checked against that row's product alone too:
    // however the rows are blocked, every sum stays as it is.
    std::mt19937 random(7);
    for (WeightMatrix::Kernel kernel : kernelsHere())
        for (Index count : {1, 7, 48, 53, 100})
            for (Index depth : {3, 40})
                for (Index cols : {1, 15, 16, 17, 40, 64})
                {
                    const std::vector<float> w = uniformValues(std::size_t(depth * cols), random);
                    const std::vector<float> bias = uniformValues(std::size_t(cols), random);
                    std::vector<float> in = uniformValues(std::size_t(count * depth), random);
                    in[std::size_t((count / 2) * depth)] = std::numeric_limits<float>::quiet_NaN();
                    const WeightMatrix matrix(w.data(), depth, cols, kernel);
                    SCOPED_TRACE("kernel " + std::to_string(int(kernel)) + ", " + std::to_string(count) + " x " +
                                 std::to_string(depth) + " x " + std::to_string(cols));

                    std::vector<float> biased(std::size_t(count * cols));
                    matrix.multiply(in.data(), count, depth, biased.data());
                    if (kernel == WeightMatrix::Kernel::avx)
                        for (Index i = 0; i < count; ++i)
                        {
                            std::vector<float> alone(static_cast<std::size_t>(cols));
                            matrix.multiply(in.data() + i * depth, 1, depth, alone.data());
                            const std::vector<float> inBlock(biased.begin() + i * cols,
                                                             biased.begin() + (i + 1) * cols);
                            ASSERT_EQ(bitsOf(alone), bitsOf(inBlock)) << "row " << i;
                        }
                    std::vector<float> rectified(biased.size());
                    for (std::size_t i = 0; i < biased.size(); ++i)
                    {
                        biased[i] = biased[i] + bias[i % std::size_t(cols)];
                        rectified[i] = 0.0f > biased[i] ? 0.0f : biased[i];
                    }

                    std::vector<float> out(biased.size());
                    matrix.multiply(in.data(), count, depth, out.data(), {bias.data(), false});
                    EXPECT_EQ(bitsOf(out), bitsOf(biased));
                    matrix.multiply(in.data(), count, depth, out.data(), {bias.data(), true});
                    EXPECT_EQ(bitsOf(out), bitsOf(rectified));
                }
}

TEST(WeightMatrix, EveryKernelLaysOutBlocksSetPieceByPieceAsTheWholeMatrix)
{
    // Blocks of columns side by side, as a recurrent layer's two directions
    // are, each handed in pieces that end anywhere in a row and straddle the
    // kernel's strips of 16; the products show the layout, padding and all.
    std::mt19937 random(17);
    for (WeightMatrix::Kernel kernel : kernelsHere())
        for (Index depth : {1, 3, 40})
            for (const std::vector<Index>& widths : {std::vector<Index>{7, 9}, {16, 16}, {5, 20, 3}, {33}})
                for (Index piece : {1, 5, 16, 1000})
                {
                    Index cols = 0;
                    for (Index width : widths)
                        cols += width;
                    const std::vector<float> w = uniformValues(std::size_t(depth * cols), random);
                    WeightMatrix pieces(depth, cols, kernel);
                    Index first = 0;
                    for (Index width : widths)
                    {
                        std::vector<float> block;
                        for (Index r = 0; r < depth; ++r)
                            block.insert(block.end(), w.begin() + r * cols + first,
                                         w.begin() + r * cols + first + width);
                        for (Index at = 0; at < Index(block.size()); at += piece)
                            pieces.setColumns(
                                first, width, at,
                                std::span<const float>(block).subspan(
                                    std::size_t(at), std::size_t(std::min(piece, Index(block.size()) - at))));
                        first += width;
                    }

                    constexpr Index count = 3;
                    const std::vector<float> in = uniformValues(std::size_t(count * depth), random);
                    const auto product = [&](const WeightMatrix& matrix) {
                        std::vector<float> out(std::size_t(count * cols));
                        matrix.multiply(in.data(), count, depth, out.data());
                        return out;
                    };
                    EXPECT_EQ(bitsOf(product(pieces)), bitsOf(product(WeightMatrix(w.data(), depth, cols, kernel))))
                        << "kernel " << int(kernel) << ", " << depth << " rows, pieces of " << piece;
                }
}

TEST(WeightMatrix, EveryKernelGivesTheRowProductsOfEigensMatrixVectorProductBitForBit)
{
    // A recurrent layer's step: out += in * matrix. The portable kernel is
    // Eigen's product itself; the others must give its bits, so that the
    // network's outputs do not depend on the level. Column counts across the
    // strips and the passes of four strips (a layer has at least four: one a
    // gate); from 128 rows on Eigen adds in pieces, of 4 rows once a row of
    // the matrix takes 32000 bytes.
    std::mt19937 random(13);
    for (Index depth : {1, 5, 64, 130})
        for (Index cols : {2, 4, 15, 20, 63, 64, 65, 100, 256, 8000})
        {
            const std::vector<float> w = uniformValues(std::size_t(depth * cols), random);
            const std::vector<float> in = uniformValues(std::size_t(depth), random);
            const std::vector<float> start = uniformValues(std::size_t(cols), random);
            const auto product = [&](WeightMatrix::Kernel kernel) {
                std::vector<float> out = start;
                WeightMatrix(w.data(), depth, cols, kernel).multiplyAddRow(in.data(), out.data());
                return out;
            };
            SCOPED_TRACE(std::to_string(depth) + " x " + std::to_string(cols));
            const std::vector<float> portable = product(WeightMatrix::Kernel::portable);
            for (Index j = 0; j < cols; ++j)
            {
                double expected = start[std::size_t(j)];
                for (Index r = 0; r < depth; ++r)
                    expected += double(in[std::size_t(r)]) * w[std::size_t(r * cols + j)];
                ASSERT_NEAR(portable[std::size_t(j)], expected, 1e-5) << j;
            }
            for (WeightMatrix::Kernel kernel : kernelsHere())
                EXPECT_EQ(bitsOf(product(kernel)), bitsOf(portable)) << "kernel " << int(kernel);
        }
}

// The table's level is the process's, so the forced level runs in a child.
TEST(WeightMatrixDeathTest, AForcedPortableLevelRunsTheNetworkOnThePortableKernel)
{
    if (WeightMatrix::fastestKernel() != WeightMatrix::Kernel::avx)
        GTEST_SKIP() << "the network runs its portable kernel on this processor anyway";

    // A Dense layer without bias and with a linear activation hands on the
    // matrix product, whose last bits tell the two kernels apart: for a single
    // row Eigen adds in several partial sums, the AVX kernel in index order.
    constexpr Index count = 1;
    constexpr Index depth = 256;
    constexpr Index cols = 24;
    std::mt19937 random(11);
    const std::vector<float> w = uniformValues(std::size_t(depth * cols), random);
    const std::vector<float> in = uniformValues(std::size_t(count * depth), random);
    const auto product = [&](WeightMatrix::Kernel kernel) {
        std::vector<float> out(std::size_t(count * cols));
        WeightMatrix(w.data(), depth, cols, kernel).multiply(in.data(), count, depth, out.data());
        return out;
    };
    const std::vector<float> portable = product(WeightMatrix::Kernel::portable);
    const std::vector<float> avx = product(WeightMatrix::Kernel::avx);
    ASSERT_NE(portable, avx);

    const nnettest::LayerSpec dense{"Dense",
                                    "dense",
                                    {{"units", cols}, {"activation", "linear"}, {"use_bias", false}},
                                    {{"weights", nnettest::floats(w)}}};
    const std::string text = nnettest::model({count, depth}, {dense}, {count, cols}).dump();
    const auto predict = [&] { return nnet::Model(text).predict({{1, count, depth}, in}).values; };
    EXPECT_EQ(predict(), avx);

    EXPECT_EXIT(
        {
            initVectorOps(0);
            const bool portableKernel = WeightMatrix::fastestKernel() == WeightMatrix::Kernel::portable;
            std::exit(portableKernel && predict() == portable ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
