// Multiply-accumulate against the portable operation: the product rounded
// before the addition on every path, and the masked head and tail touching
// nothing outside the arrays.

#include "kernels/avx/Kernels.h"

#include "dsp/vectorops/GenericVectorOps.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/Sweep.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace multiplyAccumulateKernelsTest
{
namespace
{
// Every set's entry point: the product rounded before the addition.
class MultiplyAccumulate : public KernelSetTest
{
};

// The AVX set's kernel with its prefetch distances.
class MultiplyAccumulateAvx : public AvxKernelTest
{
};

// The accumulator first, so that it meets every offset within 32 bytes;
// the factors at twice and three times that offset.
void sweepMultiplyAccumulate(const std::function<void(const float*, const float*, float*, int)>& kernel,
                             const std::vector<int>& lengths)
{
    SweepOptions options;
    options.lengths = lengths;
    sweepAgainstOracle(
        {{ArrayRole::inOut}, {ArrayRole::input}, {ArrayRole::input}},
        [&](float* const* a, int n) { kernel(a[1], a[2], a[0], n); },
        [](SweepValues& v, int n) { genericOps::multiplyAccumulate(v[0].data(), v[1].data(), v[2].data(), n); },
        options);
}

TEST_P(MultiplyAccumulate, EntryPointGivesThePortableBits)
{
    const ProductFamily& ops = set().product;
    // Up to 2730 elements without prefetching, from 2731 with it (AVX).
    std::vector<int> lengths = sweepLengths();
    lengths.push_back(2730);
    lengths.push_back(2731);
    sweepMultiplyAccumulate(
        [&ops](const float* a, const float* b, float* d, int n) {
            EXPECT_EQ(ops.multiplyAccumulate(a, b, d, n), n > 0 ? kernelOk : kernelBadLength);
        },
        lengths);
}

// Each of the four main loops, whatever the length: the distances change
// the speed only.
TEST_F(MultiplyAccumulateAvx, KernelGivesThePortableBitsWithAndWithoutPrefetching)
{
    std::vector<int> lengths;
    for (int n = 1; n <= 70; ++n)
        lengths.push_back(n);
    lengths.push_back(1021);
    for (int distance : {0, 256})
    {
        SCOPED_TRACE(distance);
        sweepMultiplyAccumulate(
            [distance](const float* a, const float* b, float* d, int n) {
                multiplyAccumulateKernel_avx(a, b, d, n, distance, distance, distance);
            },
            lengths);
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(MultiplyAccumulate, product.multiplyAccumulate);
} // namespace
} // namespace multiplyAccumulateKernelsTest
