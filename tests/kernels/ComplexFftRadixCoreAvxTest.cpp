// The AVX radix core of the large-order FFT against the radix FFT it is
// built from: on bit-reversed input the same bits, interleaved or in
// 8-blocks, in place on an aligned block or through the work area.

#include "kernels/avx/ComplexFftRadix.h"

#include "tests/kernels/LargeOrderTestSupport.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace complexFftRadixCoreAvxTest
{
namespace
{
using namespace realFftTest;
using largeOrderTest::bitReversed;
using largeOrderTest::toBlocks;

class ComplexFftRadixCoreAvxTest : public AvxKernelParamTest<int>
{
};

TEST_P(ComplexFftRadixCoreAvxTest, EqualsTheRadixFftOnBitReversedInput)
{
    const int m = GetParam();
    const std::size_t points = std::size_t{1} << m;
    const RadixTables tables(m);
    const std::vector<float> input = randomValues(2 * points, 300u + static_cast<unsigned>(m));
    const std::vector<float> reversed = bitReversed(input, m);

    for (bool isInverse : {false, true})
    {
        SCOPED_TRACE(isInverse ? "inverse" : "forward");
        AlignedFloats src(2 * points);
        AlignedFloats dst(2 * points);
        AlignedFloats work(2 * points);
        src.assign(input);
        (isInverse ? complexFftRadixInverse_avx
                   : complexFftRadixForward_avx)(src.data(), dst.data(), static_cast<std::int64_t>(points),
                                                 tables.twiddles.data(), tables.index.data(), work.data());
        const std::vector<float> expected = dst.values();
        const auto core = isInverse ? complexFftRadixCoreInverse_avx : complexFftRadixCoreForward_avx;

        for (int interleave : {1, 0})
        {
            SCOPED_TRACE(interleave);
            const std::vector<float> want = interleave != 0 ? expected : toBlocks(expected);
            // In place on an aligned block: the work area is not touched.
            AlignedFloats data(2 * points);
            data.assign(reversed);
            const std::vector<float> untouched(2 * points, 5.0f);
            work.assign(untouched);
            core(data.data(), static_cast<std::int64_t>(points), tables.twiddles.data(), work.data(), interleave);
            EXPECT_TRUE(sameBits(data.values(), want));
            EXPECT_TRUE(sameBits(work.values(), untouched));

            // Off the 32-byte grid: through the work area, the same bits.
            for (std::size_t offset : {4u, 8u, 28u})
            {
                SCOPED_TRACE(offset);
                AlignedFloats shifted(2 * points, offset);
                shifted.assign(reversed);
                core(shifted.data(), static_cast<std::int64_t>(points), tables.twiddles.data(), work.data(),
                     interleave);
                EXPECT_TRUE(sameBits(shifted.values(), want));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, ComplexFftRadixCoreAvxTest, ::testing::Range(12, 19),
                         [](const ::testing::TestParamInfo<int>& info) { return "m" + std::to_string(info.param); });
} // namespace
} // namespace complexFftRadixCoreAvxTest
