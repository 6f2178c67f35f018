/*
 * Checks the numerical results of CorvfFFTGen against a double-precision reference transform,
 * which is itself checked against a direct DFT first. Spectra are packed into N floats: R(0), then
 * R(N/2), then R(k) and I(k) at positions 2k and 2k+1. Other tests use signals whose spectrum is
 * known exactly, and cover the inverse, zero padding and in-place use.
 */
#include "dsp/fft/CorvfFFTGen.h"

#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using namespace fftReference;

// One object of the portable class, destroyed through its own class.
struct GenFft
{
    // A refused creation does not throw; it shows in status, which a test has to check before
    // using the object.
    GenFft(int blockSize, int padFactor, int windowType)
    {
        status = CorvfFFTGen::createInstance(&fft, blockSize, padFactor, windowType);
    }
    // The object belongs to this wrapper. Copying the wrapper would lead to a second destroy of
    // the same pointer, so it is used as a local variable.
    ~GenFft() { CorvfFFTGen::destroyInstance(&fft); }
    CorvfFFT_If* operator->() const { return fft; }

    CorvfFFT_If* fft = nullptr;
    int status = -1;
};

// Rounding errors of an FFT grow with the number of passes: the normwise
// relative error stays within a small multiple of log2 N single-precision
// units. A wrong twiddle, sign or index gives errors of order 1.
double tolerance(int n)
{
    // 2^-24 is the largest relative error of rounding to single precision. The limit is thus 4
    // units, about 2.4e-7, for n = 4 and 28 units, about 1.7e-6, for n = 16384.
    constexpr double kFloatEpsilon = 1.0 / (1 << 24);
    return 2.0 * std::log2(n) * kFloatEpsilon;
}

// Gives one figure for the whole vector, so an error in a small element is weighed against the
// total and not against that element. It needs a reference that is not all zero and at least as
// many results as reference values.
double relativeError(const std::vector<float>& got, const std::vector<double>& want)
{
    std::vector<double> diff(want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        diff[i] = static_cast<double>(got[i]) - want[i];
    return norm(diff) / norm(want);
}

std::vector<double> referenceSpectrum(const std::vector<float>& x, const std::vector<float>& window, int n)
{
    // Starting from zeros provides the padding: elements past the end of x stay 0 when n is larger
    // than the block.
    std::vector<double> xw(static_cast<std::size_t>(n), 0.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        xw[i] = static_cast<double>(x[i]) * static_cast<double>(window[i]);
    return pack(fastDft(xw));
}
} // namespace

TEST(FftReference, FastReferenceAgreesWithTheTextbookDft)
{
    // The direct DFT takes n * n steps, which is why the sizes stop at 256.
    for (int n = 4; n <= 256; n *= 2)
    {
        const std::vector<float> xf = randomSignal(static_cast<std::size_t>(n), 7u);
        const std::vector<double> x(xf.begin(), xf.end());
        const std::vector<Complex> fast = fastDft(x);
        const std::vector<Complex> naive = naiveDft(x);
        for (int k = 0; k < n; ++k)
            ASSERT_LT(std::abs(fast[k] - naive[k]), 1e-11 * n) << "n " << n << " k " << k;
    }
}

TEST(CorvfFFTGen, ForwardMatchesDoublePrecisionReferenceForEverySizeAndWindow)
{
    // Covers 13 sizes from 2^2 to 2^14, each with all eight window types.
    for (int n = 4; n <= 16384; n *= 2)
    {
        for (int type = 0; type <= 7; ++type)
        {
            SCOPED_TRACE(testing::Message() << "N " << n << " window " << type);
            GenFft fft(n, 1, type);
            ASSERT_EQ(fft.status, 0);
            if (type == CorvfFFT_If::kWindowUser)
            {
                // Has to happen before the window is read back, so that the reference uses the
                // same values as the object.
                std::vector<float> user = randomSignal(static_cast<std::size_t>(n), 99u);
                fft->setWindow(user.data());
            }
            std::vector<float> window(static_cast<std::size_t>(n));
            // The reference takes the window from the object itself. This test therefore shows
            // that forward applies the window that getWindow reports, not that the window has the
            // right shape.
            fft->getWindow(window.data());

            const std::vector<float> x = randomSignal(static_cast<std::size_t>(n), static_cast<unsigned>(n + type));
            std::vector<float> spectrum(static_cast<std::size_t>(n));
            fft->forward(spectrum.data(), x.data());
            EXPECT_LT(relativeError(spectrum, referenceSpectrum(x, window, n)), tolerance(n));
        }
    }
}

TEST(CorvfFFTGen, FourPointTransformIsExact)
{
    GenFft fft(4, 1, CorvfFFT_If::kWindowRectangular);
    // Small integers keep each sum exact in single precision, so the results can be compared for
    // equality: 11, 17, -8 and 7.
    const float x[4] = {3.0f, -5.0f, 11.0f, 2.0f};
    float out[4];
    fft->forward(out, x);
    EXPECT_EQ(out[0], x[0] + x[1] + x[2] + x[3]);
    EXPECT_EQ(out[1], x[0] - x[1] + x[2] - x[3]);
    EXPECT_EQ(out[2], x[0] - x[2]);
    EXPECT_EQ(out[3], x[3] - x[1]);
}

TEST(CorvfFFTGen, ImpulseGivesAFlatSpectrum)
{
    for (int n : {4, 8, 16, 32, 1024, 2048})
    {
        SCOPED_TRACE(n);
        GenFft fft(n, 1, CorvfFFT_If::kWindowRectangular);
        std::vector<float> x(static_cast<std::size_t>(n), 0.0f);
        x[0] = 1.0f;
        std::vector<float> out(static_cast<std::size_t>(n));
        fft->forward(out.data(), x.data());
        EXPECT_FLOAT_EQ(out[0], 1.0f);
        // The second float is the real part at N/2, not the imaginary part of bin 0, so it must be
        // 1 as well.
        EXPECT_FLOAT_EQ(out[1], 1.0f);
        for (int k = 1; k < n / 2; ++k)
        {
            EXPECT_FLOAT_EQ(out[2 * k], 1.0f) << k;
            // The expected value is zero, where a comparison in units of the last place would
            // allow almost no error, so an absolute limit is used.
            EXPECT_NEAR(out[2 * k + 1], 0.0f, 1e-7f) << k;
        }
    }
}

// A cosine of bin k0 lands on R(k0) = N/2, a sine on I(k0) = -N/2 (kernel
// e^(-i)); everything else stays near zero.
TEST(CorvfFFTGen, CosineAndSineBinsHaveTheirSigns)
{
    struct Case
    {
        int n;
        int bin;
    };
    // The bins lie strictly between 0 and n/2, since the two end bins have no imaginary part in
    // the packed layout; 511 is the last such bin for 1024.
    for (const Case c : {Case{4, 1}, Case{8, 1}, Case{8, 3}, Case{16, 4}, Case{64, 5}, Case{1024, 1}, Case{1024, 300},
                         Case{1024, 511}, Case{16384, 1234}})
    {
        SCOPED_TRACE(testing::Message() << "N " << c.n << " bin " << c.bin);
        GenFft fft(c.n, 1, CorvfFFT_If::kWindowRectangular);
        std::vector<float> cosine(static_cast<std::size_t>(c.n)), sine(static_cast<std::size_t>(c.n));
        for (int i = 0; i < c.n; ++i)
        {
            const double phase = 2.0 * std::numbers::pi * c.bin * i / c.n;
            cosine[i] = static_cast<float>(std::cos(phase));
            sine[i] = static_cast<float>(std::sin(phase));
        }
        std::vector<float> cosSpectrum(static_cast<std::size_t>(c.n)), sinSpectrum(static_cast<std::size_t>(c.n));
        fft->forward(cosSpectrum.data(), cosine.data());
        fft->forward(sinSpectrum.data(), sine.data());

        // Grows with the size because the peak does: for n = 1024 it is about 0.01 against a peak
        // of 512.
        const float tol = 1e-5f * static_cast<float>(c.n);
        for (int i = 0; i < c.n; ++i)
        {
            // For n = 8 and bin 1 the cosine must give 4 at position 2 and the sine -4 at position
            // 3.
            const float cosWant = i == 2 * c.bin ? c.n / 2.0f : 0.0f;
            const float sinWant = i == 2 * c.bin + 1 ? -c.n / 2.0f : 0.0f;
            EXPECT_NEAR(cosSpectrum[i], cosWant, tol) << "float " << i;
            EXPECT_NEAR(sinSpectrum[i], sinWant, tol) << "float " << i;
        }
    }
}

TEST(CorvfFFTGen, InverseOfForwardIsNTimesTheSignalAndKeepsTheSpectrum)
{
    for (int n = 4; n <= 16384; n *= 2)
    {
        SCOPED_TRACE(n);
        GenFft fft(n, 1, CorvfFFT_If::kWindowRectangular);
        const std::vector<float> x = randomSignal(static_cast<std::size_t>(n), static_cast<unsigned>(3 * n));
        std::vector<float> spectrum(static_cast<std::size_t>(n));
        fft->forward(spectrum.data(), x.data());
        // Copied before the inverse runs, to show that it does not use its input as working space.
        const std::vector<float> kept = spectrum;

        std::vector<float> back(static_cast<std::size_t>(n));
        fft->inverse(back.data(), spectrum.data());
        EXPECT_EQ(spectrum, kept);

        std::vector<double> want(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            want[i] = static_cast<double>(n) * x[i];
        EXPECT_LT(relativeError(back, want), tolerance(n));
    }
}

TEST(CorvfFFTGen, PaddingTransformsNAndInverseReturnsOnlyTheBlock)
{
    constexpr float kGuard = 12345.0f;
    // A block of 8 with padding factor 2 makes a transform of 16 points.
    GenFft fft(8, 2, CorvfFFT_If::kWindowHann);
    const std::vector<float> x = randomSignal(8, 5u);
    std::vector<float> window(8);
    fft->getWindow(window.data());

    // Four floats more than the spectrum needs; the guard value in them reveals a write past the
    // end.
    std::vector<float> spectrum(20, kGuard);
    fft->forward(spectrum.data(), x.data());
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ(spectrum[i], kGuard);
    spectrum.resize(16);
    EXPECT_LT(relativeError(spectrum, referenceSpectrum(x, window, 16)), tolerance(16));

    // The inverse must write the 8 samples of the block and leave out the padded half, so the
    // guards start right after them.
    std::vector<float> back(12, kGuard);
    fft->inverse(back.data(), spectrum.data());
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(back[i], 16.0f * x[i] * window[i], 1e-5f) << i;
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(back[i], kGuard);
}

TEST(CorvfFFTGen, InPlaceForwardEqualsOutOfPlace)
{
    GenFft fft(64, 4, CorvfFFT_If::kWindowBlackman);
    const std::vector<float> x = randomSignal(64, 11u);
    std::vector<float> expected(256);
    fft->forward(expected.data(), x.data());

    // Samples 64 to 255 hold random values here, so forward must treat them as zero instead of
    // reading them as input.
    std::vector<float> buffer = randomSignal(256, 12u); // stale data past the block
    std::copy(x.begin(), x.end(), buffer.begin());
    fft->forward(buffer.data(), buffer.data());
    // Exact equality is asked for, so working in place may not change even the rounding.
    EXPECT_EQ(buffer, expected);
}
