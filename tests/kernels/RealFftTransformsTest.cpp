// The real FFT of orders 7 to 19 through its entry points: every set's
// spectra against the double-precision DFT, known spectra with their signs,
// the scalings, the checks and the work-buffer rule; the AVX set's chain of
// its steps bit for bit.

#include "kernels/avx/Kernels.h"

#include "tests/kernels/RealFftModel.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/CountingKernelMemoryHooks.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace realFftTransformsTest
{
namespace
{
using namespace realFftTest;

// Every set's transforms of an order it serves.
class RealFftTransforms : public KernelSetValueTest<int>
{
protected:
    // The base SetUp runs first because it may itself skip the test; IsSkipped then prevents a
    // second skip. The orders run to 19, so a set whose lastOrder is 18 skips just the order 19
    // case.
    void SetUp() override
    {
        KernelSetValueTest<int>::SetUp();
        if (!IsSkipped() && value() > set().realFft.lastOrder)
            GTEST_SKIP() << "the " << set().name << " set serves orders up to " << set().realFft.lastOrder;
    }
};

using Transform = KernelStatus (*)(const float*, float*, const RealFftTables*, std::uint8_t*);

// Runs one transform out of place on its own copies with a work buffer of the record's size. The
// status check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
// returns a value; after a failure the destination is still returned and compared.
std::vector<float> run(Transform transform, const Record& record, const std::vector<float>& input)
{
    AlignedFloats src(input.size());
    AlignedFloats dst(input.size());
    std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes));
    src.assign(input);
    EXPECT_EQ(transform(src.data(), dst.data(), record.get(), work.data()), kernelOk);
    return dst.values();
}

// The set's record of an order.
Record recordOf(const RealFftFamily& fft, int order, int flag = fftScaleNone)
{
    return Record(fft.querySizes, fft.setup, order, flag);
}

// Checks the reference itself: at 256 points the fast DFT has to agree with the direct sum in
// every bin, to an absolute 1e-9 in double precision.
TEST(RealFftReference, FastDftAgreesWithTheTextbookDft)
{
    const std::vector<float> x = randomValues(256, 7u);
    const std::vector<double> values(x.begin(), x.end());
    const auto fast = fftReference::fastDft(values);
    const auto naive = fftReference::naiveDft(values);
    for (std::size_t k = 0; k < x.size(); ++k)
        EXPECT_LT(std::abs(fast[k] - naive[k]), 1e-9);
}

TEST_P(RealFftTransforms, SpectrumMatchesTheDft)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const Record record = recordOf(fft, order);
    ASSERT_EQ(record.status, kernelOk);
    // The seed depends on the order, so each order gets its own input and a failure can be
    // reproduced.
    const std::vector<float> x = randomValues(std::size_t{1} << order, 500u + static_cast<unsigned>(order));
    EXPECT_LE(relativeDistance(run(fft.forward, record, x), referenceSpectrum(x)), errorBound(order));
}

// An impulse at sample 0 gives 1 in every bin; the cosine and the sine of
// bin k0 give R(k0) = N/2 and I(k0) = -N/2 with the kernel e^(-i).
TEST_P(RealFftTransforms, KnownSpectraWithTheirSigns)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const Record record = recordOf(fft, order);
    ASSERT_EQ(record.status, kernelOk);

    std::vector<float> impulse(n, 0.0f);
    impulse[0] = 1.0f;
    // The expected values follow the packed layout: slot 0 holds R0, slot 1 holds R(N/2), and
    // slots 2k and 2k+1 hold R(k) and I(k) for k from 1 to N/2-1. At N = 128 the last bin, k = 63,
    // fills slots 126 and 127. The two end bins have no imaginary part, which is why they can
    // share one pair.
    std::vector<double> flat(n, 0.0);
    flat[0] = 1.0;
    flat[1] = 1.0;
    for (std::size_t k = 1; k < n / 2; ++k)
        flat[2 * k] = 1.0;
    EXPECT_LE(relativeDistance(run(fft.forward, record, impulse), flat), errorBound(order));

    // The first bin, one inside and the last one before N/2: at N = 128 these are 1, 19 and 63.
    // Bins 0 and N/2 are left out because their packed slots have no room for an imaginary part.
    for (const std::size_t bin : {std::size_t{1}, n / 8 + 3, n / 2 - 1})
    {
        SCOPED_TRACE(bin);
        std::vector<float> cosine(n);
        std::vector<float> sine(n);
        for (std::size_t j = 0; j < n; ++j)
        {
            // Reducing j * bin modulo N keeps the angle below one turn, so the large products of
            // the high orders do not cost accuracy in the sine and cosine. For N = 128, bin 19 and
            // j = 10, 190 becomes 62. The product is formed in integers, where the reduction is
            // exact.
            const double angle = 2.0 * std::numbers::pi * static_cast<double>((j * bin) % n) / static_cast<double>(n);
            cosine[j] = static_cast<float>(std::cos(angle));
            sine[j] = static_cast<float>(std::sin(angle));
        }
        const std::vector<float> cosineSpectrum = run(fft.forward, record, cosine);
        const std::vector<float> sineSpectrum = run(fft.forward, record, sine);
        // The tolerance grows with the peak: at N = 128 the peak is 64 and the allowed error
        // 0.00064.
        const double half = static_cast<double>(n) / 2.0;
        EXPECT_NEAR(cosineSpectrum[2 * bin], half, half * 1e-5);
        EXPECT_NEAR(cosineSpectrum[2 * bin + 1], 0.0, half * 1e-5);
        EXPECT_NEAR(sineSpectrum[2 * bin], 0.0, half * 1e-5);
        EXPECT_NEAR(sineSpectrum[2 * bin + 1], -half, half * 1e-5);
        EXPECT_LE(relativeDistance(sineSpectrum, referenceSpectrum(sine)), errorBound(order));
    }
}

TEST_P(RealFftTransforms, InverseMatchesTheDftAndUndoesTheForward)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const std::vector<float> x = randomValues(n, 600u + static_cast<unsigned>(order));

    // The inverse of a spectrum S is N x when S is the spectrum of x.
    const Record none = recordOf(fft, order);
    ASSERT_EQ(none.status, kernelOk);
    // The inverse is first given the reference spectrum rounded to float, so it is judged without
    // the forward transform. The round trip alone would not notice errors of the two that cancel,
    // such as the same wrong sign in both.
    std::vector<double> exactSpectrum = referenceSpectrum(x);
    std::vector<float> spectrum(exactSpectrum.begin(), exactSpectrum.end());
    EXPECT_LE(relativeDistance(run(fft.inverse, none, spectrum), scaled(x, static_cast<double>(n))), errorBound(order));
    // Two transforms run one after the other, so the bound is doubled.
    EXPECT_LE(relativeDistance(run(fft.inverse, none, run(fft.forward, none, x)), scaled(x, static_cast<double>(n))),
              2 * errorBound(order));

    // Under each of these flags the two scalings multiply to 1/N, so the round trip returns x
    // itself. At N = 128 that is 1/128 applied once, on the forward or the inverse side, or
    // 1/sqrt(128), about 0.0884, applied on both.
    for (int flag : {fftScaleForward, fftScaleInverse, fftScaleBothSqrt})
    {
        SCOPED_TRACE(flag);
        const Record record = recordOf(fft, order, flag);
        ASSERT_EQ(record.status, kernelOk);
        EXPECT_LE(relativeDistance(run(fft.inverse, record, run(fft.forward, record, x)), scaled(x, 1.0)),
                  2 * errorBound(order));
    }
}

// Flag 4 maps a unit impulse to 1/sqrt(N) in every real part.
TEST_P(RealFftTransforms, SqrtScalingOfAnImpulse)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const Record record = recordOf(fft, order, fftScaleBothSqrt);
    ASSERT_EQ(record.status, kernelOk);
    std::vector<float> impulse(n, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> spectrum = run(fft.forward, record, impulse);
    // At order 8 this is 1/16 = 0.0625, and at odd orders a value that float has to round, so the
    // checks below are relative to it.
    const double expected = 1.0 / std::sqrt(static_cast<double>(n));
    EXPECT_NEAR(spectrum[0], expected, expected * 1e-6);
    EXPECT_NEAR(spectrum[1], expected, expected * 1e-6);
    // ASSERT stops at the first bad bin and prints its k; with EXPECT a broken order 19 could
    // report hundreds of thousands of failures.
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        ASSERT_NEAR(spectrum[2 * k], expected, expected * 1e-5) << k;
        ASSERT_NEAR(spectrum[2 * k + 1], 0.0, expected * 1e-5) << k;
    }
}

// In place, and with the caller's work buffer at every offset within 32
// bytes, the same bits as out of place with an aligned one; without a work
// buffer one is acquired and released per call where the order needs one,
// with one none.
TEST_P(RealFftTransforms, WorkBuffersAndPlacementsGiveTheSameBits)
{
    const RealFftFamily& fft = set().realFft;
    const int order = value();
    const std::size_t n = std::size_t{1} << order;
    const Record record = recordOf(fft, order);
    ASSERT_EQ(record.status, kernelOk);
    const std::vector<float> x = randomValues(n, 700u + static_cast<unsigned>(order));
    // These two results, made out of place with a full work buffer, are the bits that each
    // placement below has to reproduce.
    const std::vector<float> spectrum = run(fft.forward, record, x);
    const std::vector<float> signal = run(fft.inverse, record, spectrum);

    for (bool isInverse : {false, true})
    {
        SCOPED_TRACE(isInverse ? "inverse" : "forward");
        const std::vector<float>& in = isInverse ? spectrum : x;
        const std::vector<float>& expected = isInverse ? signal : spectrum;
        // Hides the file's run from here to the end of the loop body. It takes raw pointers so
        // that source and destination may be the same array and the work pointer may be null or
        // shifted.
        const auto run = [&](const float* src, float* dst, std::uint8_t* work) {
            return isInverse ? fft.inverse(src, dst, record.get(), work) : fft.forward(src, dst, record.get(), work);
        };

        AlignedFloats data(n);
        data.assign(in);
        {
            // A record with iWorkBytes of 0 must not lead to an allocation even when the work
            // pointer is null. The enclosing block ends these hooks before the loop below installs
            // its own.
            const int acquired = record.get()->iWorkBytes > 0 ? 1 : 0;
            const CountingKernelMemoryHooks hooks;
            EXPECT_EQ(run(data.data(), data.data(), nullptr), kernelOk);
            EXPECT_EQ(hooks.allocations(), acquired);
            EXPECT_EQ(hooks.releases(), acquired);
        }
        EXPECT_TRUE(sameBits(data.values(), expected)) << "in place";

        // The 32 spare bytes leave a full workBytes behind the shifted start even at the largest
        // offset, 31.
        std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes) + 32);
        for (std::size_t offset = 1; offset < 32; ++offset)
        {
            SCOPED_TRACE(offset);
            AlignedFloats src(n, 4);
            // The destination's shift cycles through 4, 8 and so on up to 28 and then 0, always
            // whole floats: offset 9 gives 4 and offset 16 gives 0. The source stays shifted by 4
            // throughout, so the two arrays meet in equal and in different alignments.
            AlignedFloats dst(n, 4 * (offset % 8));
            src.assign(in);
            const CountingKernelMemoryHooks hooks;
            EXPECT_EQ(run(src.data(), dst.data(), work.data() + offset), kernelOk);
            // A work buffer from the caller has to be used however it is aligned, never replaced
            // by an acquired one.
            EXPECT_EQ(hooks.allocations(), 0);
            EXPECT_TRUE(sameBits(dst.values(), expected));
            // Out of place, the source must come back unchanged as well, so a transform may not
            // use it as scratch.
            EXPECT_TRUE(sameBits(src.values(), in));
        }
    }
}

// gtest accepts only letters, digits and underscores in a parameter's name, hence order7 with no
// separator that it would refuse.
std::string orderName(int order)
{
    return "order" + std::to_string(order);
}

// The end of Range is exclusive, so this covers orders 7 to 19.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH_AND(Orders, RealFftTransforms, realFft.querySizes, ::testing::Range(7, 20),
                                          orderName);

// Every set's argument checks and work-buffer failure.
class RealFftTransformChecks : public KernelSetTest
{
};

// The AVX set's chain of its own steps.
class RealFftTransformChecksAvx : public AvxKernelTest
{
};

// The entry points chain the steps as defined: the complex FFT, the scaling
// of the complex intermediate, R0 and R(N/2) from its DC term, the split
// step; and backwards for the inverse. The bits of the models' chain.
TEST_F(RealFftTransformChecksAvx, ChainTheStepsBitForBit)
{
    for (int order : {8, 11, 19})
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const std::vector<float> x = randomValues(n, 1100u + static_cast<unsigned>(order));
        // The scalings once; the two-level order, the longest model, once.
        const std::vector<int> flags = order < 19 ? std::vector<int>{fftScaleNone, fftScaleForward, fftScaleInverse}
                                                  : std::vector<int>{fftScaleNone};
        for (int flag : flags)
        {
            SCOPED_TRACE(flag);
            const Record record(order, flag);
            ASSERT_EQ(record.status, kernelOk);
            const RealFftTables& r = *record.get();

            // The model takes the order of the complex transform, one less than the real one: 256
            // floats at order 8 are 128 points, order 7.
            std::vector<float> z = realFftModel::radixFft(x, order - 1, r.pRadixTwiddles, false);
            if (r.iScaleForward != 0)
                for (float& v : z)
                    v *= r.fScale;
            // Both values are needed for both results, so they are saved before z[0] is replaced.
            // This has to happen before postProcess, which is handed z with R0 and R(N/2) already
            // in place.
            const float a = z[0];
            const float b = z[1];
            z[0] = b + a;
            z[1] = a - b;
            const std::vector<float> spectrum = realFftModel::postProcess(z, r.pPostTwiddles);
            EXPECT_TRUE(sameBits(run(realFftForward_avx, record, x), spectrum));

            // Only the first pair is prepared here, 2a and 2b of the forward's DC term; it goes
            // into preProcess along with the spectrum, and the result feeds the inverse FFT.
            std::vector<float> start(n, 0.0f);
            start[0] = spectrum[0] + spectrum[1];
            start[1] = spectrum[0] - spectrum[1];
            std::vector<float> signal = realFftModel::radixFft(
                realFftModel::preProcess(spectrum, start, r.pPreTwiddles), order - 1, r.pRadixTwiddles, true);
            if (r.iScaleInverse != 0)
                for (float& v : signal)
                    v *= r.fScale;
            // The entry point gets the model's spectrum, so the inverse is compared on its own
            // even if the forward check above failed.
            EXPECT_TRUE(sameBits(run(realFftInverse_avx, record, spectrum), signal));
        }
    }
}

TEST_P(RealFftTransformChecks, RefusedArgumentsWriteNothing)
{
    const RealFftFamily& fft = set().realFft;
    const Record record = recordOf(fft, 10);
    ASSERT_EQ(record.status, kernelOk);
    AlignedFloats src(1024);
    AlignedFloats dst(1024);
    src.assign(randomValues(1024, 9u));
    const std::vector<float> untouched(1024, 3.0f);
    dst.assign(untouched);

    // The copy differs from the valid record in iId alone, so a refusal can only come from that
    // field.
    RealFftTables foreign = *record.get();
    foreign.iId = 5;
    for (auto transform : {fft.forward, fft.inverse})
    {
        EXPECT_EQ(transform(src.data(), dst.data(), nullptr, nullptr), kernelNullPointer);
        // With both a foreign record and null arrays the mismatch has to win, which pins the order
        // of the checks: the record pointer, then its id, then the arrays.
        EXPECT_EQ(transform(nullptr, nullptr, &foreign, nullptr), kernelTablesMismatch);
        EXPECT_EQ(transform(src.data(), dst.data(), &foreign, nullptr), kernelTablesMismatch);
        EXPECT_EQ(transform(nullptr, dst.data(), record.get(), nullptr), kernelNullPointer);
        EXPECT_EQ(transform(src.data(), nullptr, record.get(), nullptr), kernelNullPointer);
        // Checked for each direction in turn, so a write before any of the five refusals shows
        // against the fill of 3.0.
        EXPECT_TRUE(sameBits(dst.values(), untouched));
    }
}

// A failing allocation: kernelOutOfMemory before anything is written, and
// nothing left to release.
TEST_P(RealFftTransformChecks, FailedWorkBufferLeavesTheDestination)
{
    const RealFftFamily& fft = set().realFft;
    // The test relies on order 9 needing a work buffer in every set it runs on; with none to
    // acquire there would be no failure to report.
    const Record record = recordOf(fft, 9);
    ASSERT_EQ(record.status, kernelOk);
    AlignedFloats src(512);
    AlignedFloats dst(512);
    src.assign(randomValues(512, 10u));
    const std::vector<float> untouched(512, 3.0f);
    for (auto transform : {fft.forward, fft.inverse})
    {
        // Refilled for each direction, so that the inverse is not judged on what the forward call
        // left behind.
        dst.assign(untouched);
        // The argument makes the first acquisition fail. That attempt is still counted, so a count
        // of 1 also shows that the transform does not try again.
        const CountingKernelMemoryHooks hooks(1);
        EXPECT_EQ(transform(src.data(), dst.data(), record.get(), nullptr), kernelOutOfMemory);
        EXPECT_EQ(hooks.allocations(), 1);
        EXPECT_EQ(hooks.live(), 0);
        EXPECT_TRUE(sameBits(dst.values(), untouched));
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(RealFftTransformChecks, realFft.querySizes);
} // namespace
} // namespace realFftTransformsTest
