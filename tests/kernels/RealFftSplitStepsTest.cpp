// The split steps between the half-length complex FFT and the packed real
// spectrum, fed with the double-precision complex spectrum of the samples
// read as pairs: the one-level tables of N = 32 (from the builders) and of
// order 18, the two-level ones of order 19, slot 0 left alone, and the
// inverse step in place; and every set's transform of a constant.

#include "kernels/avx/Kernels.h"

#include "tests/kernels/RealFftModel.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace realFftTest;

// The post and pre tables of an order: the builders' for order 5, a
// record's above.
class SplitTables
{
public:
    explicit SplitTables(int order) : m_storage(order == 5 ? 64 : 0)
    {
        if (order == 5)
        {
            float* built = buildForwardPostTwiddles_avx(5, quarterSineTable, 10, m_storage.data());
            buildInversePreTwiddles_avx(5, quarterSineTable, 10, built);
            post = m_storage.data();
            pre = built;
        }
        else
        {
            m_record = std::make_unique<Record>(order);
            EXPECT_EQ(m_record->status, kernelOk);
            post = m_record->get()->pPostTwiddles;
            pre = m_record->get()->pPreTwiddles;
        }
    }

    const float* post = nullptr;
    const float* pre = nullptr;

private:
    AlignedFloats m_storage;
    std::unique_ptr<Record> m_record;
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

class RealFftSplitStepsAvx : public AvxKernelParamTest<int>
{
};

TEST_P(RealFftSplitStepsAvx, ForwardStepGivesThePackedSpectrum)
{
    const int order = GetParam();
    const std::size_t n = std::size_t{1} << order;
    const SplitTables tables(order);
    const std::vector<float> x = randomValues(n, 800u + static_cast<unsigned>(order));
    AlignedFloats data(n, 4);
    data.assign(halfLengthSpectrum(x));
    realPostProcessForward_avx(data.data(), static_cast<int>(n / 2), 1, tables.post);
    EXPECT_LE(relativeDistance(data.values(), packedSpectrum(x)), errorBound(order));
}

// The inverse step turns the packed spectrum of x into 2 Z, slot 0 left to
// the caller; in place it gives the bits it gives out of place.
TEST_P(RealFftSplitStepsAvx, InverseStepGivesTwiceTheHalfLengthSpectrum)
{
    const int order = GetParam();
    const std::size_t n = std::size_t{1} << order;
    const SplitTables tables(order);
    const std::vector<float> x = randomValues(n, 900u + static_cast<unsigned>(order));
    const std::vector<double> exact = packedSpectrum(x);
    const std::vector<float> spectrum(exact.begin(), exact.end());

    AlignedFloats src(n);
    AlignedFloats dst(n, 8);
    src.assign(spectrum);
    dst[0] = 11.0f;
    dst[1] = 13.0f;
    realPreProcessInverse_avx(src.data(), dst.data(), static_cast<int>(n / 2), -1, tables.pre);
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

    AlignedFloats inPlace(n, 4);
    inPlace.assign(spectrum);
    inPlace[0] = 11.0f;
    inPlace[1] = 13.0f;
    realPreProcessInverse_avx(inPlace.data(), inPlace.data(), static_cast<int>(n / 2), -1, tables.pre);
    EXPECT_TRUE(sameBits(inPlace.values(), dst.values()));
}

// Both steps value by value, one-level and two-level: the same bits.
TEST_P(RealFftSplitStepsAvx, GiveTheBitsOfTheModel)
{
    const int order = GetParam();
    const std::size_t n = std::size_t{1} << order;
    const SplitTables tables(order);
    const std::vector<float> values = randomValues(n, 950u + static_cast<unsigned>(order));

    AlignedFloats data(n, 12);
    data.assign(values);
    realPostProcessForward_avx(data.data(), static_cast<int>(n / 2), 1, tables.post);
    EXPECT_TRUE(sameBits(data.values(), realFftModel::postProcess(values, tables.post)));

    const std::vector<float> start = randomValues(n, 960u);
    AlignedFloats src(n, 20);
    AlignedFloats dst(n, 4);
    src.assign(values);
    dst.assign(start);
    realPreProcessInverse_avx(src.data(), dst.data(), static_cast<int>(n / 2), -1, tables.pre);
    EXPECT_TRUE(sameBits(dst.values(), realFftModel::preProcess(values, start, tables.pre)));
}

// Slot 0 is the callers': the forward step keeps whatever stands there.
TEST_P(RealFftSplitStepsAvx, ForwardStepLeavesSlotZero)
{
    const int order = GetParam();
    const std::size_t n = std::size_t{1} << order;
    const SplitTables tables(order);
    AlignedFloats data(n);
    data.assign(randomValues(n, 1000u));
    data[0] = std::numeric_limits<float>::quiet_NaN();
    data[1] = -7.0f;
    realPostProcessForward_avx(data.data(), static_cast<int>(n / 2), 1, tables.post);
    EXPECT_TRUE(std::isnan(data[0]));
    EXPECT_EQ(data[1], -7.0f);
}

// Order 5 through the builders' tables, order 18 the last one-level order,
// order 19 the first two-level one.
INSTANTIATE_TEST_SUITE_P(Orders, RealFftSplitStepsAvx, ::testing::Values(5, 9, 18, 19),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "order" + std::to_string(info.param);
                         });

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
