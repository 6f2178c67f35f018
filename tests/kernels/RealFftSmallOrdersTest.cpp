// The real FFT of orders 0 to 7 through its entry points: every set's
// against the DFT and through every scaling; one real codelet up to order 4,
// a complex codelet of N/2 points and the split step from order 5 to the
// set's last codelet order, bit for bit the chain of its handler tables'
// codelets, and without any allocation.

#include "kernels/avx/Kernels.h"

#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/CountingKernelMemoryHooks.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace realFftSmallOrdersTest
{
namespace
{
using namespace realFftTest;

using Transform = KernelStatus (*)(const float*, float*, const RealFftTables*, std::uint8_t*);

std::vector<float> run(Transform transform, const Record& record, const std::vector<float>& input)
{
    AlignedFloats src(input.size());
    AlignedFloats dst(input.size());
    src.assign(input);
    EXPECT_EQ(transform(src.data(), dst.data(), record.get(), nullptr), kernelOk);
    return dst.values();
}

// Every set's transforms of an order.
class RealFftSmallOrders : public KernelSetValueTest<int>
{
};

std::string orderName(int order)
{
    return "order" + std::to_string(order);
}

TEST_P(RealFftSmallOrders, SpectrumMatchesTheDftAndEveryScalingRoundTrips)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const double bound = errorBound(order + 1);
    const std::vector<float> x = randomValues(n, 900u + static_cast<unsigned>(order));

    const Record none(fft.querySizes, fft.setup, order);
    ASSERT_EQ(none.status, kernelOk);
    EXPECT_LE(relativeDistance(run(fft.forward, none, x), referenceSpectrum(x)), bound);
    EXPECT_LE(relativeDistance(run(fft.inverse, none, run(fft.forward, none, x)), scaled(x, static_cast<double>(n))),
              2 * bound);

    for (int flag : {fftScaleForward, fftScaleInverse, fftScaleBothSqrt})
    {
        SCOPED_TRACE(flag);
        const Record record(fft.querySizes, fft.setup, order, flag);
        ASSERT_EQ(record.status, kernelOk);
        const double forwardScale = flag == fftScaleInverse   ? 1.0
                                    : flag == fftScaleForward ? 1.0 / n
                                                              : 1.0 / std::sqrt(n);
        const std::vector<float> spectrum = run(fft.forward, record, x);
        std::vector<double> expected = referenceSpectrum(x);
        for (double& v : expected)
            v *= forwardScale;
        EXPECT_LE(relativeDistance(spectrum, expected), 2 * bound);
        EXPECT_LE(relativeDistance(run(fft.inverse, record, spectrum), scaled(x, 1.0)), 2 * bound);
    }
}

// Flag 4 maps a unit impulse to 1/sqrt(N) in every real part.
TEST_P(RealFftSmallOrders, SqrtScalingOfAnImpulse)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const Record record(fft.querySizes, fft.setup, order, fftScaleBothSqrt);
    ASSERT_EQ(record.status, kernelOk);
    std::vector<float> impulse(n, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> spectrum = run(fft.forward, record, impulse);
    const double expected = 1.0 / std::sqrt(static_cast<double>(n));
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(spectrum[i], i < 2 || i % 2 == 0 ? expected : 0.0, expected * 1e-6) << i;
}

// The entry points make one call to the real codelet of the order up to
// order 4; from order 5 to the set's last codelet order they chain the
// complex codelet of N/2 points with R0 and R(N/2) from its DC term and the
// split step (backwards for the inverse, in place). The bits of that chain,
// for every scaling, out of place (to an aligned destination and to one 4
// bytes past), in place, and never an allocation.
TEST_P(RealFftSmallOrders, ChainTheHandlerTablesBitForBitWithoutAllocating)
{
    const RealFftFamily& fft = set().realFft;
    const SmallFftFamily& codelets = set().smallFft;
    const int order = value();
    if (order > codelets.lastRealOrder)
        GTEST_SKIP() << "the " << set().name << " set's radix FFT serves order " << order;
    ASSERT_NE(codelets.forward, nullptr) << "the descriptor names no handler tables of the " << set().name << " set";
    const std::size_t n = std::size_t{1} << order;
    const int m = static_cast<int>(n / 2);
    const std::vector<float> x = randomValues(n, 1000u + static_cast<unsigned>(order));
    // The groups of the handler tables: real codelets of orders 0-4 unscaled
    // then scaled, complex codelets unscaled then scaled.
    constexpr int kRealScaled = RealFftHandlerTablesAvx::kRealScaled; // the same in every set
    constexpr int kComplexUnscaled = RealFftHandlerTablesAvx::kComplexUnscaled;
    const int complexScaled = kComplexUnscaled + codelets.lastRealOrder;

    for (int flag : {fftScaleNone, fftScaleForward, fftScaleInverse, fftScaleBothSqrt})
    {
        SCOPED_TRACE(flag);
        const Record record(fft.querySizes, fft.setup, order, flag);
        ASSERT_EQ(record.status, kernelOk);
        const RealFftTables& r = *record.get();
        const auto call = [&](const smallFftHandler* entries, bool isScaled, const float* src, float* dst) {
            const int index = order <= 4 ? order : kComplexUnscaled + order - 1;
            const int scaledIndex = order <= 4 ? kRealScaled + order : complexScaled + order - 1;
            if (isScaled)
                entries[scaledIndex].scaled(src, dst, r.fScale);
            else
                entries[index].unscaled(src, dst);
        };

        std::vector<float> spectrum(n);
        call(codelets.forward, r.iScaleForward != 0, x.data(), spectrum.data());
        if (order >= 5)
        {
            const float a = spectrum[0];
            const float b = spectrum[1];
            spectrum[0] = b + a;
            spectrum[1] = a - b;
            fft.postProcessForward(spectrum.data(), m, 1, r.pPostTwiddles);
        }
        std::vector<float> signal(n);
        if (order >= 5)
        {
            signal[0] = spectrum[0] + spectrum[1];
            signal[1] = spectrum[0] - spectrum[1];
            fft.preProcessInverse(spectrum.data(), signal.data(), m, -1, r.pPreTwiddles);
            call(codelets.inverse, r.iScaleInverse != 0, signal.data(), signal.data());
        }
        else
        {
            call(codelets.inverse, r.iScaleInverse != 0, spectrum.data(), signal.data());
        }

        const CountingKernelMemoryHooks hooks;
        EXPECT_TRUE(sameBits(run(fft.forward, record, x), spectrum));
        EXPECT_TRUE(sameBits(run(fft.inverse, record, spectrum), signal));

        AlignedFloats src(n);
        AlignedFloats dst(n, 4);
        src.assign(x);
        ASSERT_EQ(fft.forward(src.data(), dst.data(), &r, nullptr), kernelOk);
        EXPECT_TRUE(sameBits(dst.values(), spectrum)) << "4 bytes past a boundary";
        src.assign(spectrum);
        ASSERT_EQ(fft.inverse(src.data(), src.data(), &r, nullptr), kernelOk);
        EXPECT_TRUE(sameBits(src.values(), signal)) << "in place";

        AlignedFloats data(n, 4);
        data.assign(x);
        EXPECT_EQ(fft.forward(data.data(), data.data(), record.get(), nullptr), kernelOk);
        EXPECT_TRUE(sameBits(data.values(), spectrum)) << "in place, 4 bytes past a boundary";
        EXPECT_EQ(fft.inverse(data.data(), data.data(), record.get(), nullptr), kernelOk);
        EXPECT_TRUE(sameBits(data.values(), signal)) << "in place, 4 bytes past a boundary";
        EXPECT_EQ(hooks.allocations(), 0);
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH_AND(Orders, RealFftSmallOrders, realFft.querySizes, ::testing::Range(0, 8),
                                          orderName);

class RealFftSmallOrderCases : public KernelSetTest
{
};

// Order 0 copies its value (times fScale when scaled); order 1 gives
// [x0 + x1, x0 - x1], whose inverse is [2 x0, 2 x1].
TEST_P(RealFftSmallOrderCases, OrdersZeroAndOne)
{
    const RealFftFamily& fft = set().realFft;
    const Record zero(fft.querySizes, fft.setup, 0);
    ASSERT_EQ(zero.status, kernelOk);
    for (Transform transform : {fft.forward, fft.inverse})
        EXPECT_TRUE(sameBits(run(transform, zero, {-2.5f}), {-2.5f}));
    const Record zeroScaled(fft.querySizes, fft.setup, 0, fftScaleBothSqrt);
    ASSERT_EQ(zeroScaled.status, kernelOk);
    EXPECT_NEAR(zeroScaled.get()->fScale, 1.0f, std::ldexp(1.0f, -20));
    EXPECT_TRUE(sameBits(run(fft.forward, zeroScaled, {-2.5f}), {-2.5f * zeroScaled.get()->fScale}));

    const Record one(fft.querySizes, fft.setup, 1);
    ASSERT_EQ(one.status, kernelOk);
    const std::vector<float> spectrum = run(fft.forward, one, {1.5f, 0.25f});
    EXPECT_TRUE(sameBits(spectrum, {1.75f, 1.25f}));
    EXPECT_TRUE(sameBits(run(fft.inverse, one, spectrum), {3.0f, 0.5f}));
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(RealFftSmallOrderCases, realFft.querySizes);
} // namespace
} // namespace realFftSmallOrdersTest
