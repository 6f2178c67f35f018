// The SSE4 set's split steps, 4 front and 4 back values a step, on the
// tables of its set-up: against the double-precision spectra (one-level
// through real order 20, two-level from 21), value by value the bits of the
// steps' formulas, the bits of the AVX set's steps wherever both sets use
// the one-level tables, N = 32's middle slot, and the inverse in place.

#include "kernels/avx/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "tests/kernels/RealFftModel.h"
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

constexpr std::int64_t kSse4TwoLevelPoints = std::int64_t{1} << 20;

// The SSE4 split tables of an order, built as its set-up builds them: P
// pairs each, the inverse table from the first 32-byte boundary after the
// forward one.
struct Sse4SplitTables
{
    static std::size_t pairsOf(int order)
    {
        const std::size_t n = std::size_t{1} << order;
        return order < 21 ? n / 4 : 1024 + n / 4096;
    }

    explicit Sse4SplitTables(int order) : sineTable(order), storage(4 * pairsOf(order) + 16)
    {
        float* inverse = buildForwardPostTwiddles_sse4(order, sineTable.sine, sineTable.sineOrder, storage.data());
        buildInversePreTwiddles_sse4(order, sineTable.sine, sineTable.sineOrder, inverse);
        post = storage.data();
        pre = inverse;
    }

    SineTable sineTable;
    AlignedFloats storage;
    const float* post = nullptr;
    const float* pre = nullptr;
};

// Z of x read as N/2 complex values, rounded to float, with slot 0 set as
// the forward transform sets it.
std::vector<float> halfSpectrum(const std::vector<float>& x)
{
    const std::vector<double> z = interleave(complexDft(x, -1));
    std::vector<float> out(z.begin(), z.end());
    out[0] = static_cast<float>(z[0] + z[1]);
    out[1] = static_cast<float>(z[0] - z[1]);
    return out;
}

class RealFftSplitStepsSse4 : public Sse4KernelParamTest<int>
{
};

// Forward: Z to the packed spectrum; inverse: the packed spectrum to 2 Z,
// slot 0 left to the caller, in place with the bits of out of place.
TEST_P(RealFftSplitStepsSse4, StepsAgainstTheDoubleSpectra)
{
    const int order = GetParam();
    const std::size_t n = std::size_t{1} << order;
    const int points = static_cast<int>(n / 2);
    const Sse4SplitTables tables(order);
    const std::vector<float> x = randomValues(n, 1200u + static_cast<unsigned>(order));
    const std::vector<double> exact =
        fftReference::pack(fftReference::fastDft(std::vector<double>(x.begin(), x.end())));

    AlignedFloats data(n, 4);
    data.assign(halfSpectrum(x));
    realPostProcessForward_sse4(data.data(), points, 1, tables.post);
    EXPECT_LE(relativeDistance(data.values(), exact), errorBound(order));

    const std::vector<float> spectrum(exact.begin(), exact.end());
    AlignedFloats src(n);
    AlignedFloats dst(n, 8);
    src.assign(spectrum);
    dst[0] = 11.0f;
    dst[1] = 13.0f;
    realPreProcessInverse_sse4(src.data(), dst.data(), points, -1, tables.pre);
    EXPECT_TRUE(sameBits(src.values(), spectrum));
    EXPECT_EQ(dst[0], 11.0f);
    EXPECT_EQ(dst[1], 13.0f);
    std::vector<double> twiceZ = interleave(complexDft(x, -1));
    for (double& v : twiceZ)
        v *= 2.0;
    std::vector<float> got = dst.values();
    got[0] = static_cast<float>(twiceZ[0]);
    got[1] = static_cast<float>(twiceZ[1]);
    EXPECT_LE(relativeDistance(got, twiceZ), errorBound(order));

    AlignedFloats inPlace(n, 12);
    inPlace.assign(spectrum);
    inPlace[0] = 11.0f;
    inPlace[1] = 13.0f;
    realPreProcessInverse_sse4(inPlace.data(), inPlace.data(), points, -1, tables.pre);
    EXPECT_TRUE(sameBits(inPlace.values(), dst.values()));
}

// Value by value the formulas of the steps, one-level below M = 2^20 and
// two-level from it: the same bits at every alignment.
TEST_P(RealFftSplitStepsSse4, GiveTheBitsOfTheModel)
{
    const int order = GetParam();
    const std::size_t n = std::size_t{1} << order;
    const int points = static_cast<int>(n / 2);
    const Sse4SplitTables tables(order);
    const std::vector<float> values = randomValues(n, 1300u + static_cast<unsigned>(order));
    const std::vector<float> forward = realFftModel::postProcess(values, tables.post, kSse4TwoLevelPoints);
    const std::vector<float> start = randomValues(n, 1310u);
    const std::vector<float> inverse = realFftModel::preProcess(values, start, tables.pre, kSse4TwoLevelPoints);
    for (std::size_t offset : {std::size_t{0}, std::size_t{4}, std::size_t{8}})
    {
        SCOPED_TRACE(offset);
        AlignedFloats data(n, offset);
        data.assign(values);
        realPostProcessForward_sse4(data.data(), points, 1, tables.post);
        EXPECT_TRUE(sameBits(data.values(), forward));

        AlignedFloats src(n, 12 - offset);
        AlignedFloats dst(n, offset);
        src.assign(values);
        dst.assign(start);
        realPreProcessInverse_sse4(src.data(), dst.data(), points, -1, tables.pre);
        EXPECT_TRUE(sameBits(dst.values(), inverse));
    }
}

std::string orderName(const ::testing::TestParamInfo<int>& info)
{
    return "order" + std::to_string(info.param);
}

// Order 5 (N = 32: two steps), the medium orders, 20 the last one-level
// order, 21 the first two-level one.
INSTANTIATE_TEST_SUITE_P(Orders, RealFftSplitStepsSse4, ::testing::Values(5, 6, 10, 18, 20, 21), orderName);

// N = 32: front 1..4 and 5..8 against back 15..12 and 11..8; slot 8, written
// by both steps' last lanes, holds conj(Z_8).
TEST(RealFftSplitStepsSse4Cases, MiddleSlotOfN32)
{
    if (!sse4Available())
        GTEST_SKIP() << "this processor does not run the SSE4 level";
    const Sse4SplitTables tables(5);
    const std::vector<float> z = randomValues(32, 1400u);
    AlignedFloats data(32);
    data.assign(z);
    realPostProcessForward_sse4(data.data(), 16, 1, tables.post);
    EXPECT_EQ(data[16], z[16]);
    EXPECT_EQ(data[17], -z[17]);
}

// Where both sets read one-level tables (real orders 5 to 18) the shared
// body gives the AVX set's bits.
TEST(RealFftSplitStepsSse4Cases, AvxBitsWhereBothAreOneLevel)
{
    if (!sse4Available() || !avxAvailable())
        GTEST_SKIP() << "this processor does not run both the SSE4 and the AVX level";
    for (int order : {5, 8, 13, 18})
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const Sse4SplitTables tables(order);
        const std::vector<float> values = randomValues(n, 1500u + static_cast<unsigned>(order));
        AlignedFloats sse4(n, 4);
        AlignedFloats avx(n, 4);
        sse4.assign(values);
        avx.assign(values);
        realPostProcessForward_sse4(sse4.data(), static_cast<int>(n / 2), 1, tables.post);
        realPostProcessForward_avx(avx.data(), static_cast<int>(n / 2), 1, tables.post);
        EXPECT_TRUE(sameBits(sse4.values(), avx.values()));
        sse4.assign(values);
        avx.assign(values);
        realPreProcessInverse_sse4(values.data(), sse4.data(), static_cast<int>(n / 2), -1, tables.pre);
        realPreProcessInverse_avx(values.data(), avx.data(), static_cast<int>(n / 2), -1, tables.pre);
        EXPECT_TRUE(sameBits(sse4.values(), avx.values()));
    }
}
} // namespace
