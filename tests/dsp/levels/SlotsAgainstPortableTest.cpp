/*
 * Runs vectorOps entries and their genericOps counterparts on identical random input and fails
 * where the results differ by more than the allowance for that operation. For operations that
 * write arrays, compareInPlace builds the arrays, copies them, calls one lambda on each set with a
 * flag that picks the implementation, and compares the whole storage. Reductions return single
 * numbers and FFT objects fill their own buffers, so those tests compare by hand. The table is
 * shared by the whole process and has to be filled by initVectorOps before a test reads it; the
 * test parameter only decides how many sizes are covered.
 */
#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfFFTGen.h"
#include "dsp/platform/CpuLevel.h"
#include "dsp/vectorops/GenericVectorOps.h"
#include "dsp/vectorops/VectorOps.h"

#include "tests/dsp/levels/LevelUnderTest.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Every slot at the level this process was capped to against its portable
// operation, over every count from 1 to 70 (the smoke set, also run under
// emulated processors) and a few long ones: bit for bit where the kernel is
// exact, within the bounds VectorOpSlots.def gives where it is not. The data
// leave out the documented differences: no NaN, no ties, no zero divisors.
namespace
{
std::vector<int> smokeCounts()
{
    std::vector<int> counts;
    for (int n = 1; n <= 70; ++n)
        counts.push_back(n);
    return counts;
}

// Modulo 8 these give 7, 0, 7, 0, 3 and 5, so long runs also start at different offsets in Arrays
// and do not all end on a whole group of eight.
const std::vector<int> kLongCounts = {127, 128, 255, 1000, 4099, 65541};

// The fixed seed makes a failing element reproducible. Two calls with one seed and different n
// share their leading values.
std::vector<float> randomValues(int n, float low, float high, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(low, high);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v)
        x = dist(rng);
    return v;
}

std::uint32_t bits(float x)
{
    return std::bit_cast<std::uint32_t>(x);
}

// Units in the last place between two finite floats of the same sign.
std::int64_t ulpDistance(float a, float b)
{
    // Floats of one sign are ordered like their bit patterns, so the difference counts the steps
    // between them: 1.0f is 0x3F800000 and the next float 0x3F800001, distance 1. Widening to 64
    // bits first keeps the unsigned subtraction from wrapping. +0 and -0 come out 2^31 apart.
    return std::abs(static_cast<std::int64_t>(bits(a)) - static_cast<std::int64_t>(bits(b)));
}

// The arrays start 0 to 7 floats past a 32-byte boundary, by count, so that
// the kernels' heads and tails are all exercised.
struct Arrays
{
    // Sixteen spare floats surround the operands. Count 13 gives offset 5 and 29 floats: elements
    // 5 to 17 are used, 5 lie before them and 11 after, so a stray write on either side shows in
    // the comparison.
    Arrays(int count, unsigned seed, float low = -4.0f, float high = 4.0f)
        : offset(count % 8), storage(randomValues(count + 16, low, high, seed))
    {
    }
    float* data() { return storage.data() + offset; }
    std::vector<float> copy() const { return storage; }

    // An index and not a pointer, so that a copied or moved Arrays addresses its own storage.
    int offset;
    std::vector<float> storage;
};

class LevelSlots : public testing::TestWithParam<bool>
{
protected:
    std::vector<int> counts() const
    {
        std::vector<int> c = smokeCounts();
        if (GetParam())
            c.insert(c.end(), kLongCounts.begin(), kLongCounts.end());
        return c;
    }
};

// Runs level and portable on two copies of the same arrays and compares all
// of them, padding included, element by element with close.
template <typename Call, typename Close>
void compareInPlace(int count, unsigned seed, int arrays, Call call, Close close, float low = -4.0f, float high = 4.0f)
{
    std::vector<Arrays> mine;
    // Each array gets its own seed, so the operands of one call differ: seed 3 with two arrays
    // uses 3 and 1003.
    for (int k = 0; k < arrays; ++k)
        mine.emplace_back(count, seed + 1000u * k, low, high);
    // The copy must be taken before either call, because both overwrite their arguments.
    std::vector<Arrays> theirs = mine;
    call(true, mine);
    call(false, theirs);
    for (int k = 0; k < arrays; ++k)
    {
        for (std::size_t i = 0; i < mine[k].storage.size(); ++i)
        {
            // A failed ASSERT_TRUE returns from this helper only: one element is reported per
            // comparison and the calling test goes on with its next operation.
            ASSERT_TRUE(close(mine[k].storage[i], theirs[k].storage[i]))
                << "count " << count << " array " << k << " element " << i << ": " << mine[k].storage[i] << " vs "
                << theirs[k].storage[i];
        }
    }
}

// Stricter than ==: +0 and -0 count as different.
bool same(float a, float b)
{
    return bits(a) == bits(b);
}

// The limit is captured by value because the lambda outlives this call. A result of the wrong sign
// is refused even close to zero, since its bit pattern is millions of steps away.
auto withinUlps(std::int64_t ulps)
{
    return [ulps](float a, float b) { return bits(a) == bits(b) || ulpDistance(a, b) <= ulps; };
}
} // namespace

TEST(LevelUnderTest, TheLevelIsTheLowerOfTheCapAndTheProcessors)
{
    // A negative cap means none was given and is read as kCpuLevelAvx, so the detected level
    // decides unless it is higher still.
    const int cap = levelCap() < 0 ? kCpuLevelAvx : levelCap();
    EXPECT_EQ(vectorOpsLevel(), std::min<int>(cap, detectCpuLevel(kCpuLevelAvx)));
}

// Both functions in each conditional take the same arguments, so one argument list serves the two
// sides and they cannot drift apart.
TEST_P(LevelSlots, ElementwiseSlotsAreExact)
{
    for (int n : counts())
    {
        compareInPlace(
            n, 1u, 1,
            [n](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.setZero.get() : genericOps::setZero)(a[0].data(), n);
            },
            same);
        compareInPlace(
            n, 2u, 1,
            [n](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.applyAbs.get() : genericOps::applyAbs)(a[0].data(), n);
            },
            same);
        using Binary = int (*)(float*, const float*, int);
        const std::pair<Binary, Binary> binaries[] = {
            {vectorOps.takeMax.get(), genericOps::takeMax},
            {vectorOps.add.get(), genericOps::add},
            {vectorOps.subtract.get(), genericOps::subtract},
            {vectorOps.multiply.get(), genericOps::multiply},
        };
        // The arrays are rebuilt from seed 3 for each pair, so no operation sees the output of the
        // one before. The source a[1] is compared as well and must come back unchanged.
        for (const auto& [slot, portable] : binaries)
        {
            compareInPlace(
                n, 3u, 2,
                [&](bool level, std::vector<Arrays>& a) { (level ? slot : portable)(a[0].data(), a[1].data(), n); },
                same);
        }
        // The second call works on what the first left, so one comparison covers both operations;
        // a positive and a negative constant are tried.
        for (float value : {0.37f, -2.5f})
        {
            compareInPlace(
                n, 4u, 1,
                [&](bool level, std::vector<Arrays>& a) {
                    (level ? vectorOps.addConstant.get() : genericOps::addConstant)(a[0].data(), value, n);
                    (level ? vectorOps.multiplyConstant.get() : genericOps::multiplyConstant)(a[0].data(), value, n);
                },
                same);
        }
        // Bit equality also fixes the rounding: a kernel that fuses product and sum where the
        // portable code rounds twice, or the reverse, can differ in the last bit.
        compareInPlace(
            n, 5u, 3,
            [n](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.multiplyAccumulate.get() : genericOps::multiplyAccumulate)(a[0].data(), a[1].data(),
                                                                                              a[2].data(), n);
            },
            same);
        compareInPlace(
            n, 6u, 1,
            [n](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.replaceBelow.get() : genericOps::replaceBelow)(a[0].data(), 0.5f, -7.0f, n);
                (level ? vectorOps.replaceAbove.get() : genericOps::replaceAbove)(a[0].data(), 2.0f, 9.0f, n);
            },
            same);
        // Source and destination are the same array. Inputs up to 40 in magnitude are more than
        // six turns of 2 pi, so wrapping has to remove several turns and not just one.
        compareInPlace(
            n, 7u, 1,
            [n](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.wrapPhase.get() : genericOps::wrapPhase)(a[0].data(), a[0].data(), n);
            },
            same, -40.0f, 40.0f);
    }
}

TEST_P(LevelSlots, EstimatedElementwiseSlotsStayWithinTheirBounds)
{
    for (int n : counts())
    {
        // Divisors kept away from zero: 0.5 to 4 in magnitude, either sign.
        compareInPlace(
            n, 11u, 2,
            [n](bool level, std::vector<Arrays>& a) {
                // Maps magnitudes 0 to 4 onto 0.5 to 4 and keeps the sign: -2 becomes -(0.5 +
                // 1.75) = -2.25. It covers the padding too, which does no harm because both sides
                // apply the same change.
                for (float& d : a[1].storage)
                    d = std::copysign(0.5f + std::fabs(d) * 0.875f, d);
                (level ? vectorOps.divide.get() : genericOps::divide)(a[0].data(), a[1].data(), n);
            },
            withinUlps(2));
        // The range starts at 0 because a square root of a negative input would be NaN, which the
        // closeness test cannot judge.
        compareInPlace(
            n, 12u, 1,
            [n](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.applySqrt.get() : genericOps::applySqrt)(a[0].data(), n);
            },
            withinUlps(3), 0.0f, 1.0e6f);
        compareInPlace(
            n, 13u, 1,
            [n](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.applyLogWithFloor.get() : genericOps::applyLogWithFloor)(a[0].data(), 1.0e-6f,
                                                                                            1.0e-6f, n);
            },
            withinUlps(4), -1.0f, 1.0e6f);
        // exp(-80) is about 1.8e-35 and exp(80) about 5.5e34, so results stay clear of overflow
        // and subnormals. Below an input of about -71 the fixed 1e-37 outweighs the relative part.
        // The bound needs fabs(y) because the padding keeps its raw values: a negative one would
        // give a negative bound and fail even when equal.
        compareInPlace(
            n, 14u, 1,
            [n](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.applyExp.get() : genericOps::applyExp)(a[0].data(), n);
            },
            [](float x, float y) { return std::fabs(x - y) <= 7e-7f * std::fabs(y) + 1e-37f; }, -80.0f, 80.0f);
        // The inputs reach almost 16 turns either way, so the reduction of large arguments is
        // tested too. All three arrays are compared, including whatever the operation only reads.
        compareInPlace(
            n, 15u, 3,
            [n](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.computeSinCos.get() : genericOps::computeSinCos)(a[0].data(), a[1].data(),
                                                                                    a[2].data(), n);
            },
            withinUlps(2), -100.0f, 100.0f);
    }
}

TEST_P(LevelSlots, ReductionsStayWithinTheirBounds)
{
    // 2^-23, the spacing of floats just above 1 and twice the largest relative error of one
    // rounding. Being a double, it also keeps the bounds below in double arithmetic.
    constexpr double kUnit = 1.0 / (1 << 23);
    for (int n : counts())
    {
        SCOPED_TRACE(testing::Message() << "count " << n);
        // From -1 to 3 the data have both signs but a mean near 1, so the mean does not vanish by
        // cancellation.
        Arrays a(n, 21u, -1.0f, 3.0f);
        Arrays b(n, 22u);
        const float* x = a.data();
        double sumAbs = 0.0;
        double sumSquares = 0.0;
        double dotAbs = 0.0;
        for (int i = 0; i < n; ++i)
        {
            sumAbs += std::fabs(x[i]);
            sumSquares += static_cast<double>(x[i]) * x[i];
            dotAbs += std::fabs(static_cast<double>(x[i]) * b.data()[i]);
        }

        float level = 0.0f;
        float portable = 0.0f;
        vectorOps.computeMean(x, &level, n);
        genericOps::computeMean(x, &portable, n);
        // One unit per addition, scaled by the sum of magnitudes and divided by n, plus one
        // rounding of the result. For n = 70 with magnitudes averaging 1.25, the first part is
        // 87.5 * 2^-23, about 1e-5.
        EXPECT_LE(std::fabs(level - portable), n * kUnit * sumAbs / n + std::fabs(portable) * kUnit);

        vectorOps.computeRms(x, &level, n);
        genericOps::computeRms(x, &portable, n);
        // Squares cannot cancel, so a bound relative to the result is enough: for n = 1 it is 4 *
        // 2^-24, about 2.4e-7 of the value.
        EXPECT_LE(std::fabs(level - portable), (n + 3) * kUnit / 2 * portable);

        vectorOps.dotProduct(x, b.data(), &level, n);
        genericOps::dotProduct(x, b.data(), &portable, n);
        // Scaled by the magnitudes of the products, not by the result, which can cancel: products
        // 12 and -12 sum to 0 but still allow 2 * 24 * 2^-23, about 5.7e-6.
        EXPECT_LE(std::fabs(level - portable), n * kUnit * dotAbs);

        // A single value has no spread for a relative bound to scale with.
        if (n >= 2)
        {
            const double mean = sumAbs / n; // a bound on |mean|
            // Since mean is at least |mean|, this can only underestimate the variance and loosen
            // the bound. Values 1 and 2 give 2.5 - 2.25 = 0.25 and a factor of 1 + 2.25 / 0.25 =
            // 10 below. For -1 and 1 the difference is 0, and the floor of 1e-3 prevents a
            // division by zero.
            const double variance = std::max(sumSquares / n - mean * mean, 1e-3);
            vectorOps.computeStdDev(x, &level, n);
            genericOps::computeStdDev(x, &portable, n);
            EXPECT_LE(std::fabs(level - portable), 2 * n * kUnit * (1 + mean * mean / variance) * portable);
        }

        // Values are unique in random data, so the index is too.
        int levelIndex = -1;
        // Starts different from levelIndex, so the comparison fails if neither findMax writes its
        // index.
        int portableIndex = -2;
        vectorOps.findMax(x, &level, &levelIndex, n);
        genericOps::findMax(x, &portable, &portableIndex, n);
        EXPECT_EQ(bits(level), bits(portable));
        EXPECT_EQ(levelIndex, portableIndex);
        vectorOps.findMin(x, &level, &levelIndex, n);
        genericOps::findMin(x, &portable, &portableIndex, n);
        EXPECT_EQ(bits(level), bits(portable));
        EXPECT_EQ(levelIndex, portableIndex);
    }
}

// Packed spectra of 2 x pairCount floats.
TEST_P(LevelSlots, SpectrumSlotsMatchThePortableOnes)
{
    for (int pairs : counts())
    {
        // Arrays takes its offset from the number of floats, so spectra start at even offsets
        // only: 3 pairs are 6 floats at offset 6, 4 pairs are 8 at offset 0.
        const int n = 2 * pairs;
        compareInPlace(
            n, 31u, 2,
            [pairs](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.multiplySpectrum.get() : genericOps::multiplySpectrum)(a[0].data(), a[1].data(),
                                                                                          pairs);
            },
            same);
        compareInPlace(
            n, 32u, 3,
            [pairs](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.multiplyAccumulateSpectrum.get()
                       : genericOps::multiplyAccumulateSpectrum)(a[0].data(), a[1].data(), a[2].data(), pairs);
            },
            same);
        // Magnitudes and phases into a separate array: the spectrum must come
        // back unchanged.
        compareInPlace(
            n, 33u, 2,
            [pairs](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.computeMagnitude.get() : genericOps::computeMagnitude)(a[1].data(), a[0].data(),
                                                                                          pairs);
            },
            withinUlps(4));
        // Phases near zero make a purely relative bound useless, hence the fixed part; at pi the
        // total is about 1.35e-6. There is no allowance for a full turn, so pi against -pi fails.
        compareInPlace(
            n, 34u, 2,
            [pairs](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.computePhase.get() : genericOps::computePhase)(a[1].data(), a[0].data(), pairs);
            },
            [](float x, float y) { return std::fabs(x - y) <= 6e-7f + 2.4e-7f * std::fabs(y); });
        // Here the results overwrite the spectrum they come from, so a kernel must have read a
        // pair before it stores over it.
        compareInPlace(
            n, 35u, 1,
            [pairs](bool level, std::vector<Arrays>& a) {
                (level ? vectorOps.computeMagnitude.get() : genericOps::computeMagnitude)(a[0].data(), a[0].data(),
                                                                                          pairs);
            },
            withinUlps(4));
    }
}

// Objects of slot 36 against the portable class, for every size from 4 to
// 4096 (65536 in the long set) and every window, destroyed through slot 37.
TEST_P(LevelSlots, FftObjectsMatchThePortableClass)
{
    using fftReference::randomSignal;
    const int lastOrder = GetParam() ? 16 : 12;
    for (int order = 2; order <= lastOrder; ++order)
    {
        for (int type = 0; type <= 7; ++type)
        {
            const int n = 1 << order;
            // Size 4 is not padded, as half of it would be a block of 2; size 8 gives a block of 4
            // with padding factor 2.
            const int padFactor = order == 2 ? 1 : 2; // blocks of at least 4
            const int blockSize = n / padFactor;
            SCOPED_TRACE(testing::Message() << "N " << n << " window " << type);
            CorvfFFT_If* level = nullptr;
            CorvfFFT_If* portable = nullptr;
            // Fatal on failure, because the calls below dereference both objects.
            ASSERT_EQ(vectorOps.createFft(&level, blockSize, padFactor, type), kDspSuccess);
            ASSERT_EQ(CorvfFFTGen::createInstance(&portable, blockSize, padFactor, type), kDspSuccess);
            const std::vector<float> x = randomSignal(static_cast<std::size_t>(blockSize), 7u + order);
            // The user window needs values before forward runs. The signal itself serves, since it
            // has blockSize floats and only has to be the same on both sides.
            if (type == CorvfFFT_If::kWindowUser)
            {
                level->setWindow(x.data());
                portable->setWindow(x.data());
            }
            std::vector<float> got(static_cast<std::size_t>(n));
            std::vector<float> want(static_cast<std::size_t>(n));
            level->forward(got.data(), x.data());
            portable->forward(want.data(), x.data());
            // The allowance grows with log2 of the size, as FFT rounding error does: order 12
            // gives 48 / 2^24, about 2.9e-6. A failure here is not fatal, so both objects still
            // get destroyed.
            EXPECT_LT(fftReference::relativeDistance(got, want), 4.0 * order / (1 << 24));
            EXPECT_EQ(vectorOps.destroyFft(&level), kDspSuccess);
            EXPECT_EQ(level, nullptr);
            EXPECT_EQ(CorvfFFTGen::destroyInstance(&portable), kDspSuccess);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Smoke, LevelSlots, testing::Values(false));
// Repeats the smoke counts before the long ones.
INSTANTIATE_TEST_SUITE_P(Long, LevelSlots, testing::Values(true));
