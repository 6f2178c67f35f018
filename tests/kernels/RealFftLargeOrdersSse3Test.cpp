// The SSE3 real FFT of orders 18 to 23 (the cache-blocked large-order
// path): the transforms against FFTW in double precision and by round trip,
// in place and out of place, through each way of bit-reversing the input
// (the index's permutations at 18, a copy then the in-place permutation at
// 19 and 20, tiles from 21) and each split (V = 4, 6 at 22, 8 at 23); every
// scaling; and one inner level on its own, as orders 26 to 29 run it.
// Baseline code: it runs on every processor.

#include "kernels/sse3/Kernels.h"

#include "tests/kernels/LargeOrderSseChecks.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <string>

namespace realFftLargeOrdersSse3Test
{
namespace
{
using namespace largeOrderSseChecks;

const SseRealFft kSse3 = {realFftQuerySizes_sse3,
                          realFftSetup_sse3,
                          realFftForward_sse3,
                          realFftInverse_sse3,
                          complexFftLargeForwardLevel_sse3,
                          complexFftLargeInverseLevel_sse3};

class RealFftLargeOrdersSse3 : public KernelTest
{
};

class RealFftLargeOrderTransformsSse3 : public KernelTest, public ::testing::WithParamInterface<int>
{
};

// Forward against FFTW, the inverse of FFTW's spectrum against N x, the round
// trip; out of place from a source 4 bytes past a 16-byte boundary (the
// misaligned copy at 19 and 20) and in place, with the same bits.
TEST_P(RealFftLargeOrderTransformsSse3, AgainstFftwAndByRoundTrip)
{
    checkAgainstFftwAndByRoundTrip(kSse3, GetParam(), 3000u + static_cast<unsigned>(GetParam()));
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
    checkEveryFlagAndPlacement(kSse3, 18, 3100u);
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
        checkInnerLevel(kSse3, k, 3200u + static_cast<unsigned>(k));
    }
}
} // namespace
} // namespace realFftLargeOrdersSse3Test
