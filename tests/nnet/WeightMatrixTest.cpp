#include "dsp/VectorOps.h"
#include "nnet/Model.h"
#include "nnet/WeightMatrix.h"

#include "ModelText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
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

                        SCOPED_TRACE("kernel " + std::to_string(int(kernel)) + ", " + std::to_string(count) + " x "
                                     + std::to_string(depth) + " x " + std::to_string(cols) + ", stride "
                                     + std::to_string(stride));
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
