// The SSE3 set's split steps on the tables of its own builders, driven
// directly: against the double-precision spectra with the one-level tables
// (real orders 5 and 18) and the two-level ones (19), every alignment with
// the same bits, the inverse in place, and N = 32's middle slot.

#include "kernels/sse3/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelTest.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using namespace realFftTest;

// The sine table of a real order as the SSE3 set-up reads it.
struct Sse3Sine
{
    explicit Sse3Sine(int order) : storage(order > 10 ? (std::size_t{1} << order) / 4 + 1 : 0)
    {
        if (order > 10)
            buildQuarterSineTable_sse3(order, storage.data());
        sine = order > 10 ? storage.data() : quarterSineTable;
        sineOrder = order > 10 ? order : 10;
    }

    AlignedFloats storage;
    const float* sine = nullptr;
    int sineOrder = 10;
};

// Both split tables of an order, the inverse one from the boundary the
// forward builder returns.
struct Sse3SplitTables
{
    static std::size_t pairsOf(int order)
    {
        const std::size_t n = std::size_t{1} << order;
        return order <= 18 ? n / 4 : 1024 + n / 4096;
    }

    explicit Sse3SplitTables(int order) : sine(order), storage(4 * pairsOf(order) + 16)
    {
        pre = buildForwardPostTwiddles_sse3(order, sine.sine, sine.sineOrder, storage.data());
        buildInversePreTwiddles_sse3(order, sine.sine, sine.sineOrder, pre);
        post = storage.data();
    }

    Sse3Sine sine;
    AlignedFloats storage;
    const float* post = nullptr;
    float* pre = nullptr;
};

// Z of x read as N/2 complex values, rounded to float, slot 0 as the
// forward transform leaves it before the step.
std::vector<float> halfSpectrum(const std::vector<float>& x)
{
    const std::vector<double> z = interleave(complexDft(x, -1));
    std::vector<float> out(z.begin(), z.end());
    out[0] = static_cast<float>(z[0] + z[1]);
    out[1] = static_cast<float>(z[0] - z[1]);
    return out;
}

class RealFftSplitStepsSse3 : public KernelTest, public ::testing::WithParamInterface<int>
{
};

// Forward: Z to the packed spectrum; inverse: the packed spectrum to 2 Z,
// slot 0 left to the caller. Every alignment of the arrays (the back values
// go by 16-byte accesses on the grid, else unaligned) and the inverse in
// place give the same bits; the source of the inverse is not written.
TEST_P(RealFftSplitStepsSse3, StepsAgainstTheDoubleSpectra)
{
    const int order = GetParam();
    const std::size_t n = std::size_t{1} << order;
    const int points = static_cast<int>(n / 2);
    const Sse3SplitTables tables(order);
    const std::vector<float> x = randomValues(n, 1600u + static_cast<unsigned>(order));
    const std::vector<double> exact =
        fftReference::pack(fftReference::fastDft(std::vector<double>(x.begin(), x.end())));
    std::vector<double> twiceZ = interleave(complexDft(x, -1));
    for (double& v : twiceZ)
        v *= 2.0;
    const std::vector<float> spectrum(exact.begin(), exact.end());

    std::vector<float> forward;
    std::vector<float> inverse;
    for (std::size_t offset : {std::size_t{0}, std::size_t{4}, std::size_t{8}})
    {
        SCOPED_TRACE(offset);
        AlignedFloats data(n, offset);
        data.assign(halfSpectrum(x));
        realPostProcessForward_sse3(data.data(), points, tables.post);
        if (forward.empty())
        {
            forward = data.values();
            EXPECT_LE(relativeDistance(forward, exact), errorBound(order));
        }
        EXPECT_TRUE(sameBits(data.values(), forward));

        AlignedFloats src(n, 8 - offset);
        AlignedFloats dst(n, offset);
        src.assign(spectrum);
        dst[0] = 11.0f;
        dst[1] = 13.0f;
        realPreProcessInverse_sse3(src.data(), dst.data(), points, tables.pre);
        EXPECT_TRUE(sameBits(src.values(), spectrum));
        EXPECT_EQ(dst[0], 11.0f);
        EXPECT_EQ(dst[1], 13.0f);
        if (inverse.empty())
        {
            inverse = dst.values();
            std::vector<float> got = inverse;
            got[0] = static_cast<float>(twiceZ[0]);
            got[1] = static_cast<float>(twiceZ[1]);
            EXPECT_LE(relativeDistance(got, twiceZ), errorBound(order));
        }
        EXPECT_TRUE(sameBits(dst.values(), inverse));

        AlignedFloats inPlace(n, offset);
        inPlace.assign(spectrum);
        inPlace[0] = 11.0f;
        inPlace[1] = 13.0f;
        realPreProcessInverse_sse3(inPlace.data(), inPlace.data(), points, tables.pre);
        EXPECT_TRUE(sameBits(inPlace.values(), inverse)) << "in place";
    }
}

std::string orderName(const ::testing::TestParamInfo<int>& info)
{
    return "order" + std::to_string(info.param);
}

// Order 5 (two steps), 11, 18 the last one-level order, 19 the first
// two-level one.
INSTANTIATE_TEST_SUITE_P(Orders, RealFftSplitStepsSse3, ::testing::Values(5, 11, 18, 19), orderName);

// N = 32: front 1..4 and 5..8 against back 15..12 and 11..8; slot 8, written
// by both steps' last lanes, holds conj(Z_8).
TEST(RealFftSplitStepsSse3Cases, MiddleSlotOfN32)
{
    const Sse3SplitTables tables(5);
    const std::vector<float> z = randomValues(32, 1700u);
    AlignedFloats data(32);
    data.assign(z);
    realPostProcessForward_sse3(data.data(), 16, tables.post);
    EXPECT_EQ(data[16], z[16]);
    EXPECT_EQ(data[17], -z[17]);
}
} // namespace
