// Division and square root: bit for bit against models built on this
// processor's estimates, close to the exact results, and the special
// inputs and the MXCSR rules of the square root.

#include "kernels/avx/Kernels.h"

#include "dsp/vectorops/GenericVectorOps.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/Sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace divideSqrtKernelsTest
{
namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::uint32_t kZeroDivisorNanBits = 0x7FBFFFFFu;

// Every set's division and square root: bounds on the error, the special
// values, and the MXCSR rules.
class Divide : public KernelSetTest
{
};

class Sqrt : public KernelSetTest
{
};

// The AVX set's estimate paths, which decide the last bits.
class DivideAvx : public AvxKernelTest
{
};

class SqrtAvx : public AvxKernelTest
{
};

// The kernel's quotient from the processor's reciprocal estimate r of d:
// q0 + ((q0 * e) + q0) * e, the exact quotient where r is 0 or infinite or
// r * x is not finite, and the fixed special values for a zero divisor.
float divideModel(float x, float d)
{
    if (d == 0.0f)
        return x == 0.0f || std::isnan(x) ? floatFromBits(kZeroDivisorNanBits) : std::copysign(kInf, x);
    const float r = reciprocalEstimate(d);
    const float e = 1.0f - d * r;
    const float q0 = r * x;
    if (r == 0.0f || std::isinf(r) || !std::isfinite(q0))
        return x / d;
    return q0 + ((q0 * e) + q0) * e;
}

// A divisor of random sign and magnitude in [1/64, 64).
float divisorInput(std::mt19937& rng)
{
    const float magnitude = std::exp2(std::uniform_real_distribution<float>(-6.0f, 6.0f)(rng));
    return std::bernoulli_distribution(0.5)(rng) ? -magnitude : magnitude;
}

// Array 0 the dividend and destination, array 1 the divisor.
SweepOptions divideOptions()
{
    SweepOptions options;
    options.input = [](std::mt19937& rng, int array, std::size_t) {
        return array == 1 ? divisorInput(rng) : std::uniform_real_distribution<float>(-4.0f, 4.0f)(rng);
    };
    return options;
}

KernelStatus expectedStatus(int length)
{
    return length > 0 ? kernelOk : kernelBadLength;
}

TEST_F(DivideAvx, FollowsTheEstimateModelBitForBitAtEveryOffset)
{
    sweepAgainstOracle(
        {{ArrayRole::inOut}, {ArrayRole::input}},
        [](float* const* a, int n) { EXPECT_EQ(divide_avx(a[1], a[0], n), expectedStatus(n)); },
        [](SweepValues& v, int n) {
            for (int i = 0; i < n; ++i)
                v[0][i] = divideModel(v[0][i], v[1][i]);
        },
        divideOptions());
}

TEST_P(Divide, IsWithinTwoUlpsOfIeeeDivision)
{
    const DivideSqrtFamily& ops = set().divideSqrt;
    SweepOptions options = divideOptions();
    options.maxUlps = 2;
    sweepAgainstOracle(
        {{ArrayRole::inOut}, {ArrayRole::input}}, [&ops](float* const* a, int n) { ops.divide(a[1], a[0], n); },
        [](SweepValues& v, int n) { genericOps::divide(v[0].data(), v[1].data(), n); }, options);
}

// Out of place, the destination's alignment alone picks the loop.
TEST_F(DivideAvx, OutOfPlaceFollowsTheModel)
{
    SweepOptions options;
    options.lengths.clear();
    for (int n = 0; n <= 70; ++n)
        options.lengths.push_back(n);
    options.input = [](std::mt19937& rng, int array, std::size_t) {
        return array == 2 ? divisorInput(rng) : std::uniform_real_distribution<float>(-4.0f, 4.0f)(rng);
    };
    sweepAgainstOracle(
        {{ArrayRole::output}, {ArrayRole::input}, {ArrayRole::input}},
        [](float* const* a, int n) { EXPECT_EQ(divideFloat_avx(a[2], a[1], a[0], n), expectedStatus(n)); },
        [](SweepValues& v, int n) {
            for (int i = 0; i < n; ++i)
                v[0][i] = divideModel(v[1][i], v[2][i]);
        },
        options);
}

// Quotients over a wide range of exponents, normal results only.
TEST_F(DivideAvx, WideRangeFollowsTheModelWithinTwoUlps)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> exponent(-60.0f, 60.0f);
    const int count = 100000;
    std::vector<float> x(count);
    std::vector<float> d(count);
    for (int i = 0; i < count; ++i)
    {
        x[i] = std::exp2(exponent(rng)) * (i % 2 == 0 ? 1.0f : -1.0f);
        d[i] = std::exp2(exponent(rng)) * (i % 3 == 0 ? -1.0f : 1.0f);
    }
    std::vector<float> q = x;
    ASSERT_EQ(divide_avx(d.data(), q.data(), count), kernelOk);
    for (int i = 0; i < count; ++i)
    {
        ASSERT_EQ(floatBits(q[i]), floatBits(divideModel(x[i], d[i]))) << x[i] << " / " << d[i];
        ASSERT_LE(ulpDistance(q[i], x[i] / d[i]), 2) << x[i] << " / " << d[i];
    }
}

// The zero divisors at positions in the head, the vector body and the tail
// of an aligned array: fixed special values and warning 6, with every
// other quotient written.
TEST_F(DivideAvx, ZeroDivisorsGiveSpecialValuesAndTheWarning)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float dividend;
        float divisor;
        std::uint32_t quotient;
    };
    const Row rows[] = {
        {1.0f, 0.0f, 0x7F800000u},        {-1.0f, 0.0f, 0xFF800000u}, {0.0f, 0.0f, kZeroDivisorNanBits},
        {nan, 0.0f, kZeroDivisorNanBits}, {1.0f, -0.0f, 0x7F800000u}, {-0.0f, -0.0f, kZeroDivisorNanBits},
        {-kInf, 0.0f, 0xFF800000u},
    };
    const int count = 45;
    for (std::size_t offset : {0u, 12u})
    {
        GuardedBuffer dividends(sizeof(float) * count, offset);
        GuardedBuffer divisors(sizeof(float) * count, 0);
        std::vector<float> x(count);
        std::vector<float> d(count);
        for (int i = 0; i < count; ++i)
        {
            x[i] = 0.25f * static_cast<float>(i) - 3.0f;
            d[i] = 0.5f + 0.125f * static_cast<float>(i);
        }
        const int at[] = {0, 3, 9, 20, 31, 40, 44};
        for (std::size_t k = 0; k < std::size(rows); ++k)
        {
            x[at[k]] = rows[k].dividend;
            d[at[k]] = rows[k].divisor;
        }
        dividends.assign(x);
        divisors.assign(d);
        ASSERT_EQ(divide_avx(divisors.as<float>(), dividends.as<float>(), count), kernelWarnDivideByZero);
        const std::vector<float> q = dividends.values<float>();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(floatBits(q[i]), floatBits(divideModel(x[i], d[i]))) << "element " << i << ", offset " << offset;
        for (std::size_t k = 0; k < std::size(rows); ++k)
            EXPECT_EQ(floatBits(q[at[k]]), rows[k].quotient) << rows[k].dividend << " / " << rows[k].divisor;
    }

    // Without a zero divisor, no warning; a zero dividend is no zero divisor.
    std::vector<float> x = {0.0f, 1.0f, -0.0f};
    const std::vector<float> d = {3.0f, 2.0f, 5.0f};
    EXPECT_EQ(divide_avx(d.data(), x.data(), 3), kernelOk);
}

// Divisors and dividends the estimate cannot serve: where r flushes to 0 or
// overflows, or r * x leaves the finite range, the quotient is IEEE's.
TEST_F(DivideAvx, LanesTheEstimateCannotServeGetTheIeeeQuotient)
{
    struct Row
    {
        float dividend;
        float divisor;
    };
    const Row rows[] = {
        {1.0e38f, 3.0e38f},  {-2.0e38f, 3.3e38f}, {1.0f, 1.0e-40f}, {1.0f, kInf},    {-5.0f, -kInf},
        {1.0e30f, 1.0e-10f}, {kInf, 3.0f},        {-kInf, 0.7f},    {3.0e38f, 0.5f}, {1.0e-45f, 1.0e-40f},
    };
    for (const Row& row : rows)
    {
        // In each of the three places a lane can be computed: partial group,
        // aligned body and the group of eight.
        std::vector<float> x(27, 1.0f);
        std::vector<float> d(27, 1.0f);
        for (int at : {2, 13, 25})
        {
            x[at] = row.dividend;
            d[at] = row.divisor;
        }
        GuardedBuffer buffer(sizeof(float) * x.size(), 20);
        buffer.assign(x);
        ASSERT_EQ(divide_avx(d.data(), buffer.as<float>(), static_cast<int>(x.size())), kernelOk);
        const float ieee = row.dividend / row.divisor;
        for (int at : {2, 13, 25})
        {
            const float q = buffer.get<float>(static_cast<std::size_t>(at));
            EXPECT_EQ(floatBits(q), floatBits(divideModel(row.dividend, row.divisor)))
                << row.dividend << " / " << row.divisor;
            EXPECT_LE(ulpDistance(q, ieee), 2) << row.dividend << " / " << row.divisor << " at " << at;
        }
    }
}

// ---- Square root ----

// The estimate path for one lane: r the reciprocal-square-root estimate,
// y = x * r, (r * y - 3) * (y * -0.5).
float sqrtModel(float x)
{
    const float r = reciprocalSqrtEstimate(x);
    const float y = x * r;
    return (r * y - 3.0f) * (y * -0.5f);
}

using SqrtEntry = KernelStatus (*)(float* pSrcDst, int iLength);

std::vector<float> sqrtOf(SqrtEntry applySqrt, const std::vector<float>& in, std::size_t offset, KernelStatus expected)
{
    GuardedBuffer buffer(sizeof(float) * in.size(), offset);
    buffer.assign(in);
    EXPECT_EQ(applySqrt(buffer.as<float>(), static_cast<int>(in.size())), expected);
    EXPECT_TRUE(buffer.guardsIntact());
    return buffer.values<float>();
}

TEST_P(Sqrt, NegativeZeroNanAndNegativeInputs)
{
    const SqrtEntry applySqrt = set().divideSqrt.applySqrt;
    const std::vector<float> roots = sqrtOf(applySqrt, {4.0f, -1.0f, 9.0f}, 0, kernelWarnNegativeSqrt);
    EXPECT_EQ(roots[0], 2.0f);
    EXPECT_TRUE(std::isnan(roots[1]));
    EXPECT_EQ(roots[2], 3.0f);

    EXPECT_EQ(floatBits(sqrtOf(applySqrt, {-0.0f}, 0, kernelOk)[0]), 0x80000000u);
    EXPECT_TRUE(std::isnan(sqrtOf(applySqrt, {floatFromBits(0xFFC00000u)}, 0, kernelOk)[0]));
    EXPECT_TRUE(std::isnan(sqrtOf(applySqrt, {-kInf}, 0, kernelWarnNegativeSqrt)[0]));
}

// 32 positive values from a 32-byte boundary: one block by the estimate.
std::vector<float> blockOfPositives()
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> exponent(-120.0f, 120.0f);
    std::vector<float> in(32);
    for (float& x : in)
        x = std::exp2(exponent(rng)) * 1.37f;
    return in;
}

TEST_F(SqrtAvx, AlignedBlockFollowsTheEstimateModelWithinThreeUlps)
{
    const std::vector<float> in = blockOfPositives();
    const std::vector<float> roots = sqrtOf(applySqrt_avx, in, 0, kernelOk);
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        EXPECT_EQ(floatBits(roots[i]), floatBits(sqrtModel(in[i]))) << in[i];
        EXPECT_LE(ulpDistance(roots[i], std::sqrt(in[i])), 3) << in[i];
    }
}

// Blocks of 32 from a 32-byte boundary: a block whose estimate breaks down
// somewhere (y * -0.5 infinite or NaN) is exact, any other follows the model.
std::vector<float> blockModel(const std::vector<float>& in)
{
    std::vector<float> roots(in.size());
    for (std::size_t block = 0; block < in.size(); block += 32)
    {
        bool exact = false;
        for (std::size_t i = block; i < block + 32; ++i)
            exact = exact || !std::isfinite(in[i] * reciprocalSqrtEstimate(in[i]) * -0.5f);
        for (std::size_t i = block; i < block + 32; ++i)
            roots[i] = exact ? std::sqrt(in[i]) : sqrtModel(in[i]);
    }
    return roots;
}

// A zero, an infinity or a negative value in a block makes the whole block
// exact. So does a subnormal where the processor takes it as zero for the
// estimate, as the architecture says; an emulator may estimate its root
// instead, and the block then follows the estimate.
TEST_F(SqrtAvx, SpecialInputMakesTheBlockExact)
{
    const float subnormal = std::numeric_limits<float>::denorm_min() * 77.0f;
    for (float special : {0.0f, kInf, -2.0f, subnormal, std::numeric_limits<float>::denorm_min()})
    {
        std::vector<float> in = blockOfPositives();
        in[19] = special;
        const std::vector<float> roots =
            sqrtOf(applySqrt_avx, in, 0, special < 0.0f ? kernelWarnNegativeSqrt : kernelOk);
        const std::vector<float> expected = blockModel(in);
        for (std::size_t i = 0; i < in.size(); ++i)
        {
            EXPECT_EQ(floatBits(roots[i]), floatBits(expected[i])) << "element " << i << " with " << special;
            if (std::isnormal(special) || !std::isfinite(special) || special == 0.0f)
            {
                EXPECT_EQ(floatBits(roots[i]), floatBits(std::sqrt(in[i]))) << "element " << i << " with " << special;
            }
        }
    }
    std::vector<float> subnormals(64);
    for (std::size_t i = 0; i < subnormals.size(); ++i)
        subnormals[i] = std::numeric_limits<float>::denorm_min() * static_cast<float>(3 * i + 1);
    const std::vector<float> roots = sqrtOf(applySqrt_avx, subnormals, 0, kernelOk);
    const std::vector<float> expected = blockModel(subnormals);
    for (std::size_t i = 0; i < subnormals.size(); ++i)
    {
        EXPECT_EQ(floatBits(roots[i]), floatBits(expected[i])) << subnormals[i];
        EXPECT_LE(ulpDistance(roots[i], std::sqrt(subnormals[i])), 3) << subnormals[i];
    }
}

// At every offset and length the roots are within 3 ulps of the exact
// ones, and exact outside the blocks of 32.
TEST_F(SqrtAvx, SweepStaysWithinThreeUlpsOfTheExactRoot)
{
    SweepOptions options;
    options.maxUlps = 3;
    options.input = [](std::mt19937& rng, int, std::size_t) {
        return std::exp2(std::uniform_real_distribution<float>(-100.0f, 100.0f)(rng));
    };
    sweepAgainstOracle(
        {{ArrayRole::inOut}}, [](float* const* a, int n) { EXPECT_EQ(applySqrt_avx(a[0], n), expectedStatus(n)); },
        [](SweepValues& v, int n) { genericOps::applySqrt(v[0].data(), n); }, options);

    // With negative inputs everywhere (the default inputs), every block is
    // exact and the warning comes from anywhere.
    options.maxUlps = 0;
    options.anyNanMatches = true;
    options.input = nullptr;
    sweepAgainstOracle(
        {{ArrayRole::inOut}}, [](float* const* a, int n) { applySqrt_avx(a[0], n); },
        [](SweepValues& v, int n) { genericOps::applySqrt(v[0].data(), n); }, options);
}

TEST_P(Sqrt, NegativeInputLeavesTheInvalidFlagAsItWas)
{
    const SqrtEntry applySqrt = set().divideSqrt.applySqrt;
    std::vector<float> in(40, 2.0f);
    in[35] = -1.0f;
    setMxcsr(kDefaultMxcsr);
    sqrtOf(applySqrt, in, 0, kernelWarnNegativeSqrt);
    EXPECT_EQ(mxcsr() & 0xFFC1u, kDefaultMxcsr);

    // A flag raised before the call stays raised.
    setMxcsr(kDefaultMxcsr | 0x01u);
    sqrtOf(applySqrt, in, 0, kernelWarnNegativeSqrt);
    EXPECT_EQ(mxcsr() & 0xFFC1u, kDefaultMxcsr | 0x01u);
}

TEST_P(Sqrt, UnmaskedExceptionsRaiseNoSignalAndTheControlBitsComeBack)
{
    const SqrtEntry applySqrt = set().divideSqrt.applySqrt;
    std::vector<float> in = blockOfPositives();
    in.push_back(-1.0f);
    in.push_back(0.0f);
    // Invalid and divide-by-zero unmasked, round towards zero, flush to zero.
    const unsigned control = (kDefaultMxcsr & ~0x0280u) | 0x6000u | 0x8000u;
    setMxcsr(control);
    GuardedBuffer buffer(sizeof(float) * in.size(), 0);
    buffer.assign(in);
    const KernelStatus status = applySqrt(buffer.as<float>(), static_cast<int>(in.size()));
    const unsigned after = mxcsr();
    setMxcsr(kDefaultMxcsr);
    EXPECT_EQ(status, kernelWarnNegativeSqrt);
    EXPECT_EQ(after & 0xFFC0u, control);
    EXPECT_EQ(after & 0x05u, 0u);
    EXPECT_TRUE(std::isnan(buffer.get<float>(32)));
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Divide, divideSqrt.divide);
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Sqrt, divideSqrt.applySqrt);
} // namespace
} // namespace divideSqrtKernelsTest
