/*
 * Checks the portable FFT class's window tables against formulas evaluated in double precision,
 * then how a window is read, replaced and applied by forward. The table tests go through a helper
 * that builds an object, copies its window out and destroys it. The later tests hold their own
 * objects, because they need padding or a window set between transforms. Expected values come from
 * hand-written literals for four points and from a reference function for longer blocks.
 */
#include "dsp/fft/CorvfFFTGen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{
std::vector<float> windowOf(int n, int type)
{
    CorvfFFT_If* fft = nullptr;
    EXPECT_EQ(CorvfFFTGen::createInstance(&fft, n, 1, type), 0);
    std::vector<float> w(static_cast<std::size_t>(n));
    fft->getWindow(w.data());
    CorvfFFTGen::destroyInstance(&fft);
    return w;
}

// Folds i onto the nearer end, so both halves mirror each other, and scales by h, the distance
// from the middle to an end. For n = 4, h is 1.5 and i = 2 folds to k = 1, giving 1 - 0.5 / 1.5 =
// 2/3. n must exceed 1, or h is 0.
double triangle(int i, int n)
{
    const double h = (n - 1) * 0.5;
    const int k = i < n / 2 ? i : n - 1 - i;
    return 1.0 - (h - k) / h;
}

// The window formulas in double precision.
double reference(int type, int i, int n)
{
    constexpr double pi = std::numbers::pi;
    switch (type)
    {
    case 0: return 1.0;
    // Types 1 and 2 use i + 1 over n + 1, which puts their zeros just outside the block; types 3
    // to 6 span n - 1, so their end values fall on the first and last samples.
    case 1: return std::sin((i + 1) * pi / (n + 1));
    case 2: return (1.0 - std::cos((i + 1) * 2.0 * pi / (n + 1))) * 0.5;
    case 3: return 0.54 - 0.46 * std::cos(i * 2.0 * pi / (n - 1));
    case 4: return 0.42 - 0.5 * std::cos(i * 2.0 * pi / (n - 1)) + 0.08 * std::cos(2.0 * i * 2.0 * pi / (n - 1));
    case 5: return triangle(i, n);
    case 6: return triangle(i, n) * triangle(i, n);
    // Type 7 has no formula: a new object's window is expected to be zeros until setWindow fills
    // it.
    default: return 0.0;
    }
}
} // namespace

TEST(FftWindow, FourPointWindows)
{
    const std::vector<float> hann = windowOf(4, CorvfFFT_If::kWindowHann);
    const std::vector<float> hamming = windowOf(4, CorvfFFT_If::kWindowHamming);
    const std::vector<float> triangular = windowOf(4, CorvfFFT_If::kWindowTriangular);
    const std::vector<float> squared = windowOf(4, CorvfFFT_If::kWindowSquaredTriangular);
    const float hannWant[4] = {0.3454915f, 0.9045085f, 0.9045085f, 0.3454915f};
    const float hammingWant[4] = {0.08f, 0.77f, 0.77f, 0.08f};
    const float triangularWant[4] = {0.0f, 2.0f / 3.0f, 2.0f / 3.0f, 0.0f};
    const float squaredWant[4] = {0.0f, 4.0f / 9.0f, 4.0f / 9.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(hann[i], hannWant[i], 1e-7f) << i;
        EXPECT_NEAR(hamming[i], hammingWant[i], 1e-7f) << i;
        EXPECT_NEAR(triangular[i], triangularWant[i], 1e-7f) << i;
        EXPECT_NEAR(squared[i], squaredWant[i], 1e-7f) << i;
    }
}

TEST(FftWindow, EveryTypeFollowsItsFormula)
{
    for (int n : {4, 8, 64, 1024, 4096})
    {
        for (int type = 0; type <= 7; ++type)
        {
            SCOPED_TRACE(testing::Message() << "n " << n << " window " << type);
            const std::vector<float> w = windowOf(n, type);
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(w[i], reference(type, i, n), 2e-6) << i;
        }
    }
}

TEST(FftWindow, GetWindowReportsTheBlockSizeAndCopiesOnlyTheBlock)
{
    CorvfFFT_If* fft = nullptr;
    ASSERT_EQ(CorvfFFTGen::createInstance(&fft, 16, 4, CorvfFFT_If::kWindowHann), 0);
    EXPECT_EQ(fft->getWindow(nullptr), 16);
    // No window value is -1, so the four extra elements reveal a copy that runs on towards the
    // padded length of 64.
    std::vector<float> w(20, -1.0f);
    EXPECT_EQ(fft->getWindow(w.data()), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_GT(w[i], 0.0f) << i;
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ(w[i], -1.0f) << i;
    CorvfFFTGen::destroyInstance(&fft);
}

// A set window is what forward applies, except on a rectangular object, whose
// type still says "no window".
TEST(FftWindow, SetWindowIsAppliedUnlessTheObjectIsRectangular)
{
    const std::vector<float> ones(8, 1.0f);
    const std::vector<float> ramp = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<float> spectrum(8);

    CorvfFFT_If* user = nullptr;
    ASSERT_EQ(CorvfFFTGen::createInstance(&user, 8, 1, CorvfFFT_If::kWindowUser), 0);
    user->setWindow(ramp.data());
    std::vector<float> w(8);
    user->getWindow(w.data());
    EXPECT_EQ(w, ramp);
    // With an input of ones, bin 0 is the sum of the window: 1 + 2 + ... + 8 = 36.
    user->forward(spectrum.data(), ones.data());
    EXPECT_FLOAT_EQ(spectrum[0], 36.0f);

    // A null pointer clears the window, which silences the transform.
    user->setWindow(nullptr);
    user->getWindow(w.data());
    EXPECT_EQ(w, std::vector<float>(8, 0.0f));
    user->forward(spectrum.data(), ones.data());
    EXPECT_EQ(spectrum, std::vector<float>(8, 0.0f));
    CorvfFFTGen::destroyInstance(&user);

    CorvfFFT_If* rectangular = nullptr;
    ASSERT_EQ(CorvfFFTGen::createInstance(&rectangular, 8, 1, CorvfFFT_If::kWindowRectangular), 0);
    // Had the cleared window been applied, bin 0 would be 0 instead of 8.
    rectangular->setWindow(nullptr);
    rectangular->forward(spectrum.data(), ones.data());
    EXPECT_FLOAT_EQ(spectrum[0], 8.0f);
    CorvfFFTGen::destroyInstance(&rectangular);
}

TEST(FftWindow, Log2SizeIsTheCeilingOfLog2)
{
    struct Case
    {
        int n;
        int log2;
    };
    // 1023 and 1025 straddle a power of two; INT_MAX needs 31 although 2^31 itself does not fit in
    // an int.
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 2}, Case{5, 3}, Case{1023, 10}, Case{1024, 10},
                         Case{1025, 11}, Case{1 << 30, 30}, Case{INT_MAX, 31}})
        EXPECT_EQ(CorvfFFT_If::getLog2Size(c.n), c.log2) << c.n;
}
