// The SSE4 real FFT of orders 19 to 24 (the cache-blocked large-order path):
// the transforms against FFTW in double precision and by round trip, in
// place and out of place, through each way of bit-reversing the input (the
// index's permutations at 19, tiles straight from the source at 20 and 21,
// the chunked copy then tiles in place at 24) and each split (a = 4 at 19
// and 20, a = 8 from 21, where the split steps turn two-level); every
// scaling; and one inner level on its own, as orders 27 to 29 run it.

#include "kernels/sse4/Kernels.h"

#include "tests/kernels/LargeOrderSseChecks.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <string>

namespace realFftLargeOrdersSse4Test
{
namespace
{
using namespace largeOrderSseChecks;

const SseRealFft kSse4 = {realFftQuerySizes_sse4,
                          realFftSetup_sse4,
                          realFftForward_sse4,
                          realFftInverse_sse4,
                          complexFftLargeLevelForward_sse4,
                          complexFftLargeLevelInverse_sse4};

class RealFftLargeOrdersSse4 : public Sse4KernelTest
{
};

class RealFftLargeOrderTransformsSse4 : public Sse4KernelParamTest<int>
{
};

// Forward against FFTW, the inverse of FFTW's spectrum against N x, the round
// trip; out of place from a source 4 bytes past a 16-byte boundary and in
// place, with the same bits.
TEST_P(RealFftLargeOrderTransformsSse4, AgainstFftwAndByRoundTrip)
{
    checkAgainstFftwAndByRoundTrip(kSse4, GetParam(), 4000u + static_cast<unsigned>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Orders, RealFftLargeOrderTransformsSse4, ::testing::Values(19, 20, 21, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "order" + std::to_string(info.param);
                         });

// Orders 19 and 21 (both splits, one-level and two-level split steps) with
// every scaling and placement; the forward scaling once per leaf.
TEST_F(RealFftLargeOrdersSse4, EveryFlagAndPlacement)
{
    for (int order : {19, 21})
    {
        SCOPED_TRACE(order);
        checkEveryFlagAndPlacement(kSse4, order, 4100u + static_cast<unsigned>(order));
    }
}

// The inner level of orders 27 to 29 at depth 1, on 2^18 to 2^20 values, as
// the depth-0 level of orders 19 to 21 builds its tables.
TEST_F(RealFftLargeOrdersSse4, InnerLevelAtDepthOne)
{
    for (int k = 18; k <= 20; ++k)
    {
        SCOPED_TRACE(k);
        checkInnerLevel(kSse4, k, 4200u + static_cast<unsigned>(k));
    }
}
} // namespace
} // namespace realFftLargeOrdersSse4Test
