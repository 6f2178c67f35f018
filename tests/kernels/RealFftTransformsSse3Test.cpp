// The SSE3 set's real-FFT entry points from order 7 as chains of its steps
// bit for bit: the radix FFT (at order 17 the permutation and the permuted
// radix FFT), the scaling of the complex intermediate, R0 and R(N/2) from
// its DC term and the split step (backwards for the inverse); the shared
// suites chain the handler tables' orders. Known spectra, the work area each
// class of order takes and the record a failed set-up leaves. Baseline code:
// it runs on every processor.

#include "kernels/sse3/Kernels.h"

#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/CountingKernelMemoryHooks.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace realFftTransformsSse3Test
{
namespace
{
using namespace realFftTest;

class RealFftTransformsSse3 : public KernelTest
{
};

Record sse3Record(int order, int flag = fftScaleNone)
{
    return Record(realFftQuerySizes_sse3, realFftSetup_sse3, order, flag);
}

// The complex FFT of the transforms' chain: radix FFT with the bit reversal
// folded in up to order 16, the copying permutation and the permuted radix
// FFT at 17.
void complexForward(const RealFftTables& r, const std::vector<float>& x, AlignedFloats& out, float* work)
{
    const std::int64_t points = std::int64_t{1} << (r.iOrder - 1);
    if (r.iOrder < 17)
    {
        complexFftRadixForward_sse3(x.data(), out.data(), points, r.pRadixTwiddles, r.pBitReversal, work);
        return;
    }
    bitReversePermuteCopyComplexFloat_sse3(x.data(), out.data(), points, r.pBitReversal);
    complexFftRadixForwardPermuted_sse3(out.data(), points, r.pRadixTwiddles, work, 1);
}

void complexInverseInPlace(const RealFftTables& r, AlignedFloats& data, float* work)
{
    const std::int64_t points = std::int64_t{1} << (r.iOrder - 1);
    if (r.iOrder < 17)
    {
        complexFftRadixInverse_sse3(data.data(), data.data(), points, r.pRadixTwiddles, r.pBitReversal, work);
        return;
    }
    bitReversePermuteInPlaceComplexFloat_sse3(data.data(), points, r.pBitReversal);
    complexFftRadixInversePermuted_sse3(data.data(), points, r.pRadixTwiddles, work, 1);
}

TEST_F(RealFftTransformsSse3, ChainTheStepsBitForBit)
{
    for (int order : {7, 10, 16, 17})
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const int points = static_cast<int>(n / 2);
        const std::vector<float> x = randomValues(n, 1900u + static_cast<unsigned>(order));
        for (int flag : {fftScaleNone, fftScaleForward, fftScaleInverse, fftScaleBothSqrt})
        {
            SCOPED_TRACE(flag);
            const Record record = sse3Record(order, flag);
            ASSERT_EQ(record.status, kernelOk);
            const RealFftTables& r = *record.get();
            AlignedFloats work(n);

            AlignedFloats spectrum(n);
            complexForward(r, x, spectrum, work.data());
            if (r.iScaleForward != 0)
                for (std::size_t i = 0; i < n; ++i)
                    spectrum[i] *= r.fScale;
            const float a = spectrum[0];
            const float b = spectrum[1];
            spectrum[0] = a + b;
            spectrum[1] = a - b;
            realPostProcessForward_sse3(spectrum.data(), points, r.pPostTwiddles);

            AlignedFloats signal(n);
            signal[0] = spectrum[0] + spectrum[1];
            signal[1] = spectrum[0] - spectrum[1];
            realPreProcessInverse_sse3(spectrum.data(), signal.data(), points, r.pPreTwiddles);
            complexInverseInPlace(r, signal, work.data());
            if (r.iScaleInverse != 0)
                for (std::size_t i = 0; i < n; ++i)
                    signal[i] *= r.fScale;

            AlignedFloats src(n);
            AlignedFloats dst(n);
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(record.workBytes));
            src.assign(x);
            ASSERT_EQ(realFftForward_sse3(src.data(), dst.data(), &r, buffer.data()), kernelOk);
            EXPECT_TRUE(sameBits(dst.values(), spectrum.values()));
            src.assign(spectrum.values());
            ASSERT_EQ(realFftInverse_sse3(src.data(), dst.data(), &r, buffer.data()), kernelOk);
            EXPECT_TRUE(sameBits(dst.values(), signal.values()));
        }
    }
}

// Orders 0 to 6 never take a work area: with a null pWork and an allocator
// that fails every call they transform without asking. Order 7 acquires
// its 512 bytes per call and gives them back.
TEST_F(RealFftTransformsSse3, WorkAreaOfEachClassOfOrder)
{
    for (int order = 0; order <= 7; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const Record record = sse3Record(order);
        ASSERT_EQ(record.status, kernelOk);
        EXPECT_EQ(record.get()->iWorkBytes, order == 7 ? 512 : 0);
        AlignedFloats data(n);
        data.assign(randomValues(n, 2100u));
        if (order < 7)
        {
            const CountingKernelMemoryHooks failing(1);
            EXPECT_EQ(realFftForward_sse3(data.data(), data.data(), record.get(), nullptr), kernelOk);
            EXPECT_EQ(realFftInverse_sse3(data.data(), data.data(), record.get(), nullptr), kernelOk);
            EXPECT_EQ(failing.allocations(), 0);
            continue;
        }
        const CountingKernelMemoryHooks hooks;
        EXPECT_EQ(realFftForward_sse3(data.data(), data.data(), record.get(), nullptr), kernelOk);
        EXPECT_EQ(realFftInverse_sse3(data.data(), data.data(), record.get(), nullptr), kernelOk);
        EXPECT_EQ(hooks.allocations(), 2);
        EXPECT_EQ(hooks.releases(), 2);
        EXPECT_EQ(hooks.live(), 0);
    }
}

// A distinct 16-byte aligned destination holds the forward transform's
// stages: a sentinel-filled work area stays untouched at every order that
// takes one.
TEST_F(RealFftTransformsSse3, ForwardLeavesTheWorkAreaWhenTheDestinationServes)
{
    for (int order = 7; order <= 17; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const Record record = sse3Record(order);
        ASSERT_EQ(record.status, kernelOk);
        AlignedFloats src(n);
        AlignedFloats dst(n, 16);
        src.assign(randomValues(n, 2200u));
        std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes), 0x5A);
        ASSERT_EQ(realFftForward_sse3(src.data(), dst.data(), record.get(), work.data()), kernelOk);
        EXPECT_EQ(std::count(work.begin(), work.end(), std::uint8_t{0x5A}), static_cast<std::ptrdiff_t>(work.size()));
    }
}

// The record a set-up with a bad flag leaves (iId 0) is refused before the
// arrays are looked at.
TEST_F(RealFftTransformsSse3, RecordOfAFailedSetupIsRefused)
{
    std::vector<std::uint8_t> tables(20000);
    RealFftTables* unused = nullptr;
    ASSERT_EQ(realFftSetup_sse3(&unused, 9, 5, 1, tables.data(), nullptr), kernelBadFftFlag);
    const auto* header = reinterpret_cast<const RealFftTables*>(
        tables.data() + ((32 - (reinterpret_cast<std::uintptr_t>(tables.data()) & 31)) & 31));
    EXPECT_EQ(realFftForward_sse3(nullptr, nullptr, header, nullptr), kernelTablesMismatch);
    EXPECT_EQ(realFftInverse_sse3(nullptr, nullptr, header, nullptr), kernelTablesMismatch);
}

// Order 8: a constant c gives [256 c, 0, ...] and the alternating signal
// [0, 256, 0, ...], exactly.
TEST_F(RealFftTransformsSse3, ConstantAndAlternatingSignals)
{
    const Record record = sse3Record(8);
    ASSERT_EQ(record.status, kernelOk);
    std::vector<float> constant(256, 0.375f);
    std::vector<float> alternating(256);
    for (std::size_t i = 0; i < alternating.size(); ++i)
        alternating[i] = i % 2 == 0 ? 1.0f : -1.0f;
    std::vector<float> expectedConstant(256, 0.0f);
    expectedConstant[0] = 96.0f;
    std::vector<float> expectedAlternating(256, 0.0f);
    expectedAlternating[1] = 256.0f;
    AlignedFloats dst(256);
    std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes));
    ASSERT_EQ(realFftForward_sse3(constant.data(), dst.data(), record.get(), work.data()), kernelOk);
    EXPECT_EQ(dst.values(), expectedConstant);
    ASSERT_EQ(realFftForward_sse3(alternating.data(), dst.data(), record.get(), work.data()), kernelOk);
    EXPECT_EQ(dst.values(), expectedAlternating);
}

// X[N/4], whose twiddle pair is (0, 0), is the conjugate of Z[M/2] of the
// complex FFT, bit for bit.
TEST_F(RealFftTransformsSse3, QuarterBinIsTheConjugateOfTheComplexMiddle)
{
    for (int order : {5, 10, 17})
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const Record record = sse3Record(order);
        ASSERT_EQ(record.status, kernelOk);
        const std::vector<float> x = randomValues(n, 2300u + static_cast<unsigned>(order));
        AlignedFloats spectrum(n);
        std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes));
        ASSERT_EQ(realFftForward_sse3(x.data(), spectrum.data(), record.get(), work.empty() ? nullptr : work.data()),
                  kernelOk);
        const std::vector<double> z = interleave(complexDft(x, -1));
        EXPECT_NEAR(spectrum[n / 2], z[n / 2], 1e-4 * std::sqrt(static_cast<double>(n)));
        EXPECT_NEAR(spectrum[n / 2 + 1], -z[n / 2 + 1], 1e-4 * std::sqrt(static_cast<double>(n)));
        if (order >= 7)
        {
            AlignedFloats complex(n);
            AlignedFloats scratch(n);
            complexForward(*record.get(), x, complex, scratch.data());
            EXPECT_EQ(spectrum[n / 2], complex[n / 2]);
            EXPECT_EQ(spectrum[n / 2 + 1], -complex[n / 2 + 1]);
        }
    }
}
} // namespace
} // namespace realFftTransformsSse3Test
