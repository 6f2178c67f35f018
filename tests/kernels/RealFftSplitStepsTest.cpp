// Every set's split steps between the half-length complex FFT and the packed
// real spectrum, on the tables of its builders: fed with the double-precision
// complex spectrum of the samples read as pairs, value by value the bits of
// the steps' formulas (one-level below the set's two-level order, two-level
// from it), slot 0 left alone, N = 32's middle slot, and the inverse step in
// place; the SSE4 set's bits against the AVX set's where both are one-level;
// and every set's transform of a constant.

#include "kernels/avx/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "tests/kernels/RealFftModel.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace realFftSplitStepsTest
{
namespace
{
using namespace realFftTest;

// The set's split tables of an order, built as its set-up builds them: P
// pairs each, the inverse table from the first 32-byte boundary after the
// forward one.
class SplitTables
{
public:
    SplitTables(const RealFftFamily& fft, int order) : m_sineTable(order), m_storage(4 * pairsOf(fft, order) + 16)
    {
        post = m_storage.data();
        float* inverse = fft.buildForwardPostTwiddles(order, m_sineTable.sine, m_sineTable.sineOrder, m_storage.data());
        fft.buildInversePreTwiddles(order, m_sineTable.sine, m_sineTable.sineOrder, inverse);
        pre = inverse;
    }

    const float* post = nullptr;
    const float* pre = nullptr;

private:
    static std::size_t pairsOf(const RealFftFamily& fft, int order)
    {
        const std::size_t n = std::size_t{1} << order;
        return order < fft.twoLevelOrder ? n / 4 : 1024 + n / 4096;
    }

    SineTable m_sineTable;
    AlignedFloats m_storage;
};

// Z of the samples x read as N/2 complex values, rounded to float, with
// slot 0 set as the forward transform sets it: (R0, R(N/2)).
std::vector<float> halfLengthSpectrum(const std::vector<float>& x)
{
    const std::vector<double> z = interleave(complexDft(x, -1));
    std::vector<float> out(z.begin(), z.end());
    out[0] = static_cast<float>(z[0] + z[1]);
    out[1] = static_cast<float>(z[0] - z[1]);
    return out;
}

std::vector<double> packedSpectrum(const std::vector<float>& x)
{
    return fftReference::pack(fftReference::fastDft(std::vector<double>(x.begin(), x.end())));
}

// Every set's split steps at an order.
class RealFftSplitSteps : public KernelSetValueTest<int>
{
protected:
    std::int64_t twoLevelPoints() const { return std::int64_t{1} << (set().realFft.twoLevelOrder - 1); }
};

TEST_P(RealFftSplitSteps, ForwardStepGivesThePackedSpectrum)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const SplitTables tables(fft, order);
    const std::vector<float> x = randomValues(n, 800u + static_cast<unsigned>(order));
    AlignedFloats data(n, 4);
    data.assign(halfLengthSpectrum(x));
    fft.postProcessForward(data.data(), static_cast<int>(n / 2), 1, tables.post);
    EXPECT_LE(relativeDistance(data.values(), packedSpectrum(x)), errorBound(order));
}

// The inverse step turns the packed spectrum of x into 2 Z, slot 0 left to
// the caller, pSrc unwritten; in place (at two alignments) it gives the bits
// it gives out of place.
TEST_P(RealFftSplitSteps, InverseStepGivesTwiceTheHalfLengthSpectrum)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const SplitTables tables(fft, order);
    const std::vector<float> x = randomValues(n, 900u + static_cast<unsigned>(order));
    const std::vector<double> exact = packedSpectrum(x);
    const std::vector<float> spectrum(exact.begin(), exact.end());

    AlignedFloats src(n);
    AlignedFloats dst(n, 8);
    src.assign(spectrum);
    dst[0] = 11.0f;
    dst[1] = 13.0f;
    fft.preProcessInverse(src.data(), dst.data(), static_cast<int>(n / 2), -1, tables.pre);
    EXPECT_TRUE(sameBits(src.values(), spectrum));
    EXPECT_EQ(dst[0], 11.0f);
    EXPECT_EQ(dst[1], 13.0f);

    std::vector<double> expected = interleave(complexDft(x, -1));
    for (double& v : expected)
        v *= 2.0;
    std::vector<float> got = dst.values();
    got[0] = static_cast<float>(expected[0]);
    got[1] = static_cast<float>(expected[1]);
    EXPECT_LE(relativeDistance(got, expected), errorBound(order));

    for (std::size_t offset : {std::size_t{4}, std::size_t{12}})
    {
        SCOPED_TRACE(offset);
        AlignedFloats inPlace(n, offset);
        inPlace.assign(spectrum);
        inPlace[0] = 11.0f;
        inPlace[1] = 13.0f;
        fft.preProcessInverse(inPlace.data(), inPlace.data(), static_cast<int>(n / 2), -1, tables.pre);
        EXPECT_TRUE(sameBits(inPlace.values(), dst.values()));
    }
}

// Both steps value by value, one-level below the set's two-level order and
// two-level from it: the same bits at every alignment.
TEST_P(RealFftSplitSteps, GiveTheBitsOfTheModel)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const int points = static_cast<int>(n / 2);
    const SplitTables tables(fft, order);
    const std::vector<float> values = randomValues(n, 950u + static_cast<unsigned>(order));
    const bool grouped = fft.splitTablesGrouped;
    const std::vector<float> forward = realFftModel::postProcess(values, tables.post, twoLevelPoints(), grouped);
    const std::vector<float> start = randomValues(n, 960u);
    const std::vector<float> inverse = realFftModel::preProcess(values, start, tables.pre, twoLevelPoints(), grouped);

    struct Offsets
    {
        std::size_t data;
        std::size_t src;
        std::size_t dst;
    };
    for (const Offsets offsets : {Offsets{0, 12, 0}, Offsets{4, 8, 4}, Offsets{8, 4, 8}, Offsets{12, 20, 4}})
    {
        SCOPED_TRACE(offsets.data);
        AlignedFloats data(n, offsets.data);
        data.assign(values);
        fft.postProcessForward(data.data(), points, 1, tables.post);
        EXPECT_TRUE(sameBits(data.values(), forward));

        AlignedFloats src(n, offsets.src);
        AlignedFloats dst(n, offsets.dst);
        src.assign(values);
        dst.assign(start);
        fft.preProcessInverse(src.data(), dst.data(), points, -1, tables.pre);
        EXPECT_TRUE(sameBits(dst.values(), inverse));
    }
}

// Slot 0 is the callers': the forward step keeps whatever stands there.
TEST_P(RealFftSplitSteps, ForwardStepLeavesSlotZero)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const SplitTables tables(fft, order);
    AlignedFloats data(n);
    data.assign(randomValues(n, 1000u));
    data[0] = std::numeric_limits<float>::quiet_NaN();
    data[1] = -7.0f;
    fft.postProcessForward(data.data(), static_cast<int>(n / 2), 1, tables.post);
    EXPECT_TRUE(std::isnan(data[0]));
    EXPECT_EQ(data[1], -7.0f);
}

// Order 5 (N = 32: the fewest steps), the medium orders, 18 to 21 about the
// sets' two-level orders (19 and 21).
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH_AND(Orders, RealFftSplitSteps, realFft.postProcessForward,
                                          ::testing::Values(5, 6, 9, 10, 18, 19, 20, 21),
                                          [](int order) { return "order" + std::to_string(order); });

class RealFftSplitStepCases : public KernelSetTest
{
};

// N = 32: slot 8 = M/2, the meeting point of the front and back values,
// holds conj(Z_8) (its table pair is (0, 0)).
TEST_P(RealFftSplitStepCases, MiddleSlotOfN32)
{
    const RealFftFamily& fft = set().realFft;
    const SplitTables tables(fft, 5);
    const std::vector<float> z = randomValues(32, 1400u);
    AlignedFloats data(32);
    data.assign(z);
    fft.postProcessForward(data.data(), 16, 1, tables.post);
    EXPECT_EQ(data[16], z[16]);
    EXPECT_EQ(data[17], -z[17]);
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(RealFftSplitStepCases, realFft.postProcessForward);

// Where both sets read one-level tables (real orders 5 to 18) the SSE4
// set's steps from the shared body give the AVX set's bits.
TEST(RealFftSplitStepsSse4, AvxBitsWhereBothAreOneLevel)
{
    if (!sse4Available() || !avxAvailable())
        GTEST_SKIP() << "this processor does not run both the SSE4 and the AVX level";
    for (int order : {5, 8, 13, 18})
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const SineTable sine(order);
        AlignedFloats storage(n + 16);
        float* post = storage.data();
        float* pre = buildForwardPostTwiddles_sse4(order, sine.sine, sine.sineOrder, post);
        buildInversePreTwiddles_sse4(order, sine.sine, sine.sineOrder, pre);
        const std::vector<float> values = randomValues(n, 1500u + static_cast<unsigned>(order));
        AlignedFloats sse4(n, 4);
        AlignedFloats avx(n, 4);
        sse4.assign(values);
        avx.assign(values);
        realPostProcessForward_sse4(sse4.data(), static_cast<int>(n / 2), 1, post);
        realPostProcessForward_avx(avx.data(), static_cast<int>(n / 2), 1, post);
        EXPECT_TRUE(sameBits(sse4.values(), avx.values()));
        sse4.assign(values);
        avx.assign(values);
        realPreProcessInverse_sse4(values.data(), sse4.data(), static_cast<int>(n / 2), -1, pre);
        realPreProcessInverse_avx(values.data(), avx.data(), static_cast<int>(n / 2), -1, pre);
        EXPECT_TRUE(sameBits(sse4.values(), avx.values()));
    }
}

class RealFftConstantSignal : public KernelSetValueTest<int>
{
protected:
    void SetUp() override
    {
        KernelSetValueTest<int>::SetUp();
        if (!IsSkipped() && value() > set().realFft.lastOrder)
            GTEST_SKIP() << "the " << set().name << " set serves orders up to " << set().realFft.lastOrder;
    }
};

// A constant a gives R0 = N a and exact zeros everywhere else.
TEST_P(RealFftConstantSignal, GivesOnlyTheDcTerm)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const Record record(fft.querySizes, fft.setup, order);
    ASSERT_EQ(record.status, kernelOk);
    AlignedFloats src(n);
    AlignedFloats dst(n);
    src.assign(std::vector<float>(n, 0.75f));
    ASSERT_EQ(fft.forward(src.data(), dst.data(), record.get(), nullptr), kernelOk);
    EXPECT_EQ(dst[0], 0.75f * static_cast<float>(n));
    std::vector<float> rest = dst.values();
    rest[0] = 0.0f;
    for (float v : rest)
        ASSERT_EQ(v, 0.0f);
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH_AND(Orders, RealFftConstantSignal, realFft.querySizes,
                                          ::testing::Values(5, 8, 10, 13, 18, 19),
                                          [](int order) { return "order" + std::to_string(order); });
} // namespace
} // namespace realFftSplitStepsTest
