// The SSE3 real FFT of orders 18 to 23 (the cache-blocked large-order
// path): the transforms against FFTW in double precision and by round trip,
// in place and out of place, through each way of bit-reversing the input
// (the index's permutations at 18, a copy then the in-place permutation at
// 19 and 20, tiles from 21) and each split (V = 4, 6 at 22, 8 at 23); every
// scaling; and one inner level on its own, as orders 26 to 29 run it.
// Baseline code: it runs on every processor.

#include "kernels/sse3/Kernels.h"

#include "tests/kernels/FftwReference.h"
#include "tests/kernels/LargeOrderTestSupport.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/CountingKernelMemoryHooks.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace realFftLargeOrdersSse3Test
{
namespace
{
using fftwReference::withinBound;
using realFftTest::AlignedFloats;
using realFftTest::errorBound;
using realFftTest::randomValues;
using realFftTest::Record;
using realFftTest::sameBits;

using Transform = KernelStatus (*)(const float*, float*, const RealFftTables*, std::uint8_t*);

Record sse3LargeRecord(int order, int flag = fftScaleNone)
{
    return Record(realFftQuerySizes_sse3, realFftSetup_sse3, order, flag);
}

class RealFftLargeOrdersSse3 : public KernelTest
{
};

class RealFftLargeOrderTransformsSse3 : public KernelTest, public ::testing::WithParamInterface<int>
{
};

// One transform out of place from a source `srcOffset` bytes past a 32-byte
// boundary to a destination `dstOffset` past one, with a work area of the
// queried size; the source must come back unchanged.
std::vector<float> runOutOfPlace(Transform transform, const Record& record, const std::vector<float>& input,
                                 std::size_t srcOffset = 0, std::size_t dstOffset = 0)
{
    AlignedFloats src(input.size(), srcOffset);
    AlignedFloats dst(input.size(), dstOffset);
    std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes));
    src.assign(input);
    EXPECT_EQ(transform(src.data(), dst.data(), record.get(), work.data()), kernelOk);
    EXPECT_TRUE(sameBits(src.values(), input)) << "source written";
    return dst.values();
}

std::vector<float> runInPlace(Transform transform, const Record& record, const std::vector<float>& input)
{
    AlignedFloats data(input.size());
    std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes));
    data.assign(input);
    EXPECT_EQ(transform(data.data(), data.data(), record.get(), work.data()), kernelOk);
    return data.values();
}

// Forward against FFTW, the inverse of FFTW's spectrum against N x, the round
// trip; out of place from a source 4 bytes past a 16-byte boundary (the
// misaligned copy at 19 and 20) and in place, with the same bits.
TEST_P(RealFftLargeOrderTransformsSse3, AgainstFftwAndByRoundTrip)
{
    const int order = GetParam();
    const std::size_t n = std::size_t{1} << order;
    const double bound = errorBound(order);
    const Record record = sse3LargeRecord(order);
    ASSERT_EQ(record.status, kernelOk);
    const std::vector<float> x = randomValues(n, 3000u + static_cast<unsigned>(order));
    const std::vector<double> reference = fftwReference::packedSpectrum(x.data(), n);

    const std::vector<float> spectrum = runOutOfPlace(realFftForward_sse3, record, x, 4);
    EXPECT_TRUE(withinBound(spectrum, reference, bound));
    const std::vector<float> back = runOutOfPlace(realFftInverse_sse3, record, spectrum, 4);
    EXPECT_TRUE(withinBound(back, x, 2 * bound, static_cast<double>(n)));
    const std::vector<float> fromReference(reference.begin(), reference.end());
    EXPECT_TRUE(
        withinBound(runOutOfPlace(realFftInverse_sse3, record, fromReference), x, bound, static_cast<double>(n)));

    EXPECT_TRUE(sameBits(runInPlace(realFftForward_sse3, record, x), spectrum)) << "forward in place";
    EXPECT_TRUE(sameBits(runInPlace(realFftInverse_sse3, record, spectrum), back)) << "inverse in place";
}

INSTANTIATE_TEST_SUITE_P(Orders, RealFftLargeOrderTransformsSse3, ::testing::Range(18, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "order" + std::to_string(info.param);
                         });

// Order 18 with every scaling: the round trip returns x (N x unscaled); the
// scaled forward is the unscaled one times 1/N or 1/sqrt(N), each inner
// transform scaled once; a destination 4 bytes off the grid and a work area
// acquired for the call give the same bits.
TEST_F(RealFftLargeOrdersSse3, Order18EveryFlagAndPlacement)
{
    constexpr int kOrder = 18;
    const std::size_t n = std::size_t{1} << kOrder;
    const double bound = errorBound(kOrder);
    const std::vector<float> x = randomValues(n, 3100u);
    const Record unscaled = sse3LargeRecord(kOrder);
    ASSERT_EQ(unscaled.status, kernelOk);
    const std::vector<float> unscaledSpectrum = runOutOfPlace(realFftForward_sse3, unscaled, x);

    for (int flag : {fftScaleForward, fftScaleInverse, fftScaleBothSqrt, fftScaleNone})
    {
        SCOPED_TRACE(flag);
        const Record record = sse3LargeRecord(kOrder, flag);
        ASSERT_EQ(record.status, kernelOk);
        const std::vector<float> spectrum = runOutOfPlace(realFftForward_sse3, record, x);
        const std::vector<float> back = runOutOfPlace(realFftInverse_sse3, record, spectrum);
        EXPECT_TRUE(withinBound(back, x, 2 * bound, flag == fftScaleNone ? static_cast<double>(n) : 1.0));
        const double forwardFactor = flag == fftScaleForward    ? 1.0 / static_cast<double>(n)
                                     : flag == fftScaleBothSqrt ? 1.0 / std::sqrt(static_cast<double>(n))
                                                                : 1.0;
        EXPECT_TRUE(withinBound(spectrum, unscaledSpectrum, bound, forwardFactor));

        for (bool isInverse : {false, true})
        {
            SCOPED_TRACE(isInverse ? "inverse" : "forward");
            const Transform transform = isInverse ? realFftInverse_sse3 : realFftForward_sse3;
            const std::vector<float>& in = isInverse ? spectrum : x;
            const std::vector<float>& expected = isInverse ? back : spectrum;
            EXPECT_TRUE(sameBits(runOutOfPlace(transform, record, in, 0, 4), expected)) << "destination 4 bytes off";

            AlignedFloats data(n);
            data.assign(in);
            const CountingKernelMemoryHooks hooks;
            EXPECT_EQ(transform(data.data(), data.data(), record.get(), nullptr), kernelOk);
            EXPECT_EQ(hooks.allocations(), 1);
            EXPECT_EQ(hooks.releases(), 1);
            EXPECT_TRUE(sameBits(data.values(), expected)) << "in place";
        }
    }
}

// The inner level of orders 26 to 29 at depth 1, on 2^17 to 2^20 values: a
// record whose depth-1 table is the depth-0 table of an order-18 to -21
// record, whose innermost radix twiddles are those of the level. Bit-reversed
// input, the result left in 4-blocks.
TEST_F(RealFftLargeOrdersSse3, InnerLevelAtDepthOne)
{
    for (int k = 17; k <= 20; ++k)
    {
        SCOPED_TRACE(k);
        const Record record = sse3LargeRecord(k + 1);
        ASSERT_EQ(record.status, kernelOk);
        RealFftTables deeper = *record.get();
        deeper.apLevelTwiddles[1] = deeper.apLevelTwiddles[0];
        deeper.apLevelTwiddles[0] = nullptr;
        const std::size_t points = std::size_t{1} << k;
        const std::vector<float> input = randomValues(2 * points, 3200u + static_cast<unsigned>(k));
        AlignedFloats work(static_cast<std::size_t>(deeper.iWorkBytes) / sizeof(float));
        for (int sign : {-1, 1})
        {
            SCOPED_TRACE(sign);
            AlignedFloats data(2 * points);
            data.assign(largeOrderTest::bitReversed(input, k));
            (sign < 0 ? complexFftLargeForwardLevel_sse3 : complexFftLargeInverseLevel_sse3)(&deeper, data.data(), k, 1,
                                                                                             work.data());
            EXPECT_TRUE(withinBound(largeOrderTest::fromBlocksOf(data.values(), 4),
                                    fftwReference::complexDft(input.data(), points, sign), errorBound(k)));
        }
    }
}
} // namespace
} // namespace realFftLargeOrdersSse3Test
