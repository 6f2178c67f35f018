// The SSE sets' divisions of a constant by floats, of complex floats, doubles
// and complex doubles: bit for bit against scalar models of their steps
// (estimates from this processor's own instructions) at every length to 70
// and every offset, within two units in the last place of true division,
// the special values, and the divisors the estimate cannot serve.

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace float_division_test
{
// With steps of eight elements, 70 is eight full steps and a tail of six, and the shorter lengths
// leave tails of 0 to 7 after differing numbers of steps.
constexpr int kLongest = 70;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kInfD = std::numeric_limits<double>::infinity();
// The positive quiet NaN without payload. It is compared by its bits: x86 itself produces the
// negative 0xFFC00000 for an invalid operation such as 0/0, so the two can be told apart.
constexpr std::uint32_t kQuietNan = 0x7FC00000u;

// Each length 1..70 with the first array at each offset 0..15 (stepping by
// `step` bytes) from a 16-byte boundary and array k at (k + 1) * offset, so
// that the arrays meet every alignment and every relative alignment.
template <typename Body>
void forEachPlacement(std::size_t step, Body body)
{
    // Lengths start at 1, so a body may read element 0. The step must keep the arrays on the
    // alignment the test wants: 1 puts floats off their own 4-byte grid, 4 keeps floats on it, 8
    // leaves just the offsets 0 and 8 for doubles.
    for (int n = 1; n <= kLongest; ++n)
        for (std::size_t offset = 0; offset < 16; offset += step)
            body(n, offset);
}

// The multiplier makes the distance between two arrays change along with the offset. Offset 4
// places arrays 0, 1 and 2 at 4, 8 and 12; offset 12 places them at 12, 8 and 4; offset 8 places
// them at 8, 0 and 8.
std::size_t arrayOffset(std::size_t offset, int array)
{
    return offset * static_cast<std::size_t>(array + 1) % 16;
}

// The buffer holds exactly the bytes of the values. The vector passed in stays as it was, so a
// test can later compare a source buffer with it, or compute expected results from it after an
// in-place call.
template <typename T>
GuardedBuffer guardedArray(const std::vector<T>& values, std::size_t offset)
{
    GuardedBuffer buffer(values.size() * sizeof(T), offset, GuardSide::after, 16);
    buffer.assign(values);
    return buffer;
}

// The address as an integer, for modelDivideDouble, whose path depends on bit 3 of the destination
// address.
std::uintptr_t addressOf(const GuardedBuffer& buffer)
{
    return reinterpret_cast<std::uintptr_t>(buffer.data());
}

// Same bits, or both NaN when anyNan.
::testing::AssertionResult sameFloats(const std::vector<float>& expected, const std::vector<float>& actual,
                                      bool anyNan = false)
{
    // The loop runs over expected, so actual must be at least as long. Comparing bits rather than
    // values separates +0 from -0 and one NaN payload from another, which an == on floats cannot
    // do.
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        const bool bothNan = std::isnan(expected[k]) && std::isnan(actual[k]);
        if (floatBits(expected[k]) != floatBits(actual[k]) && !(anyNan && bothNan))
            return ::testing::AssertionFailure()
                   << "element " << k << ": expected " << expected[k] << " (0x" << std::hex << floatBits(expected[k])
                   << "), got " << actual[k] << " (0x" << floatBits(actual[k]) << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult sameDoubles(const std::vector<double>& expected, const std::vector<double>& actual)
{
    // Zeros must agree in sign here, but a NaN matches another NaN whatever its bits, since which
    // operand's payload survives an operation depends on operand order. Tests that pin a NaN's
    // bits compare doubleBits themselves.
    for (std::size_t k = 0; k < expected.size(); ++k)
    {
        const bool bothNan = std::isnan(expected[k]) && std::isnan(actual[k]);
        if (doubleBits(expected[k]) != doubleBits(actual[k]) && !bothNan)
            return ::testing::AssertionFailure()
                   << "element " << k << ": expected " << expected[k] << " (0x" << std::hex << doubleBits(expected[k])
                   << "), got " << actual[k] << " (0x" << doubleBits(actual[k]) << ")";
    }
    return ::testing::AssertionSuccess();
}

// Distance in representable doubles. Positive bit patterns already rise with the value; negative
// ones are reflected so that they fall below zero: -0.0 maps to 0 like +0.0, and the smallest
// negative subnormal to -1. The subtraction fits 64 bits for finite arguments of the same sign,
// which is how the quotients are compared here.
std::int64_t doubleUlps(double a, double b)
{
    const auto ordered = [](double x) {
        const auto bits = static_cast<std::int64_t>(doubleBits(x));
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// ---- Models ----

// The estimate's quotient of the constant v by x.
float estimatedConstantQuotient(float v, float x)
{
    // With e = 1 - x * r the true quotient is q0 / (1 - e), and the result is the start of its
    // series, q0 * (1 + e + e * e). For v = 1, x = 4 and r = 0.24, e is 0.04 and the sum 0.249984,
    // off by e cubed relative to 0.25. The grouping of the operations is part of the model,
    // because results are compared bit for bit and another grouping rounds differently.
    const float r = reciprocalEstimate(x);
    const float e = 1.0f - x * r;
    const float q0 = v * r;
    return q0 + ((e * q0 + q0) * e);
}

// The lane-by-lane rule: a zero divisor (either sign) gives infinity with
// the dividend's sign, the NaN for a zero or NaN dividend; else the IEEE
// quotient.
float exactConstantQuotient(float v, float x)
{
    // The comparison holds for -0 too, and the divisor's sign is then dropped: -3 by -0 gives
    // minus infinity, where IEEE division gives plus infinity. A NaN divisor compares unequal to
    // zero and goes on to the plain division.
    if (x == 0.0f)
        return v == 0.0f || std::isnan(v) ? floatFromBits(kQuietNan) : std::copysign(kInf, v);
    return v / x;
}

// The order of the parts matches the interleaved arrays, real part first, so the tests can fill it
// straight from elements k and k + 1.
struct ComplexFloat
{
    float re;
    float im;
};

// The estimate's complex quotient b / a with one Newton step.
ComplexFloat estimatedComplexQuotient(ComplexFloat a, ComplexFloat b)
{
    // The divisor a comes first, as in the kernel call. The quotient is b times the conjugate of
    // a, over the squared magnitude of a: for a = (3, 4) and b = (25, 0), m is 25 and the
    // numerators are 75 and -100, giving (3, -4).
    const float m = a.re * a.re + a.im * a.im;
    const float nRe = a.re * b.re + a.im * b.im;
    const float nIm = a.re * b.im - a.im * b.re;
    const float r = reciprocalEstimate(m);
    // The Newton step squares the relative error of the estimate. For m = 25 and r = 0.039 the
    // product m * r is 0.975, an error of 0.025; r1 becomes 0.039975, an error of 0.000625.
    const float r1 = (2.0f - m * r) * r;
    return {nRe * r1, nIm * r1};
}

// The true quotient in long double.
void trueComplexQuotient(ComplexFloat a, ComplexFloat b, long double& re, long double& im)
{
    // The parts are widened before anything is multiplied, so squares that underflow or overflow
    // in float, such as those of 1e-30 or 3e19, stay representable. The divisor must not be (0,
    // 0), as m is not tested here.
    const long double ar = a.re;
    const long double ai = a.im;
    const long double m = ar * ar + ai * ai;
    re = (ar * b.re + ai * b.im) / m;
    im = (ar * b.im - ai * b.re) / m;
}

// A single double element: the scalar rule.
double scalarDoubleQuotient(double a, double b, bool& zero)
{
    // The flag is set but not cleared, so one variable can collect zeros over a whole array and
    // the caller has to start it at false. Multiplying b by infinity takes the sign from the
    // dividend alone, whichever zero the divisor is. A zero or NaN dividend gets a fixed NaN
    // instead.
    if (a == 0.0)
    {
        zero = true;
        return b == 0.0 || std::isnan(b) ? doubleFromBits(0x7FF8000000000000ull) : b * kInfD;
    }
    return b / a;
}

// divideDouble_*'s path for a destination at `dstAddress`.
std::vector<double> modelDivideDouble(const std::vector<double>& a, const std::vector<double>& b,
                                      std::uintptr_t dstAddress, bool& zero)
{
    // The arrays must hold at least one element, as the head step reads element 0 without a test
    // of n. The same pair of inputs can yield different last bits at different addresses, because
    // the head and the tail divide directly while the steps of eight go through shared
    // reciprocals.
    const std::size_t n = a.size();
    std::vector<double> q(n);
    std::size_t i = 0;
    // A destination 8 bytes past a 16-byte boundary gets one element on its own, which brings the
    // following steps onto the boundary.
    if ((dstAddress & 8) != 0)
    {
        q[0] = scalarDoubleQuotient(a[0], b[0], zero);
        i = 1;
    }
    // i is at most 1 on entry and n at least 1, so the unsigned difference cannot wrap; for n = 1
    // with a head element it is 0.
    for (; n - i >= 8; i += 8)
    {
        const double* d = &a[i];
        // Two lanes each gather four divisors: p[0] is the product of elements 0, 4, 2 and 6, p[1]
        // that of 1, 5, 3 and 7. One division per lane then serves four quotients. The partial
        // products u and w are kept, as they are needed to take the reciprocal apart again.
        const double u[2] = {d[0] * d[4], d[1] * d[5]};
        const double w[2] = {d[2] * d[6], d[3] * d[7]};
        const double p[2] = {u[0] * w[0], u[1] * w[1]};
        // A zero, subnormal, infinite or NaN product in either lane sends all eight elements
        // through their own divisions. A zero divisor cannot slip past, since its product is zero,
        // or NaN when an infinity or a NaN is among the other three. Large or small divisors land
        // here too when their product leaves the normal range.
        if (std::fpclassify(p[0]) != FP_NORMAL || std::fpclassify(p[1]) != FP_NORMAL)
        {
            for (std::size_t k = i; k < i + 8; ++k)
            {
                const bool isZero = a[k] == 0.0;
                zero = zero || isZero;
                // A zero divisor is replaced by 1 and the result multiplied by infinity, so -3
                // gives minus infinity and a zero or NaN dividend gives NaN. The other elements
                // get the plain IEEE quotient without the rounding applied below.
                q[k] = isZero ? (b[k] / 1.0) * kInfD : b[k] / a[k];
            }
            continue;
        }
        const double t[2] = {1.0 / p[0], 1.0 / p[1]};
        // As p = u * w, multiplying w by 1 / p leaves 1 / u, and multiplying u by it leaves 1 / w.
        // With all divisors 3, u and w are 9 and p is 81, so w1 is 1/9.
        const double w1[2] = {w[0] * t[0], w[1] * t[1]};
        const double u1[2] = {u[0] * t[0], u[1] * t[1]};
        // Each divisor's partner in the pair product cancels the rest: d[4] / (d[0] * d[4]) is 1 /
        // d[0]. That is why the entries for elements 0 to 3 use divisors 4 to 7 and the other way
        // round.
        const double reciprocal[8] = {d[4] * w1[0], d[5] * w1[1], d[6] * u1[0], d[7] * u1[1],
                                      d[0] * w1[0], d[1] * w1[1], d[2] * u1[0], d[3] * u1[1]};
        for (int k = 0; k < 8; ++k)
        {
            const double product = b[i + k] * reciprocal[k];
            // Rounds the bit pattern to the nearest multiple of four, halves upward: a pattern
            // ending in 0x55 becomes 0x54, one ending in 0x56 becomes 0x58. A NaN is left alone,
            // because the addition could carry out of its payload: 0x7FFFFFFFFFFFFFFF would turn
            // into -0.0.
            q[i + k] = std::isnan(product) ? product : doubleFromBits((doubleBits(product) + 2) & ~std::uint64_t{3});
        }
    }
    // Fewer than eight elements remain and follow the head's rule, so they are plain quotients
    // without the rounding to multiples of four.
    for (; i < n; ++i)
        q[i] = scalarDoubleQuotient(a[i], b[i], zero);
    return q;
}

// divideComplexDouble_*: pairs of elements from the first, then the last
// odd one. Arrays interleaved.
std::vector<double> modelDivideComplexDouble(const std::vector<double>& a, const std::vector<double>& b, bool& zero)
{
    // The vectors hold interleaved parts, so n counts complex elements and is half the size.
    // Magnitudes and numerators are computed for all elements first; the loops after that differ
    // just in how they obtain the reciprocal of m.
    const std::size_t n = a.size() / 2;
    std::vector<double> q(2 * n);
    std::vector<double> m(n);
    std::vector<double> nRe(n);
    std::vector<double> nIm(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        const double ar = a[2 * k];
        const double ai = a[2 * k + 1];
        m[k] = ar * ar + ai * ai;
        nRe[k] = ar * b[2 * k] + ai * b[2 * k + 1];
        nIm[k] = ar * b[2 * k + 1] - ai * b[2 * k];
    }
    const double nan = doubleFromBits(0x7FF8000000000000ull);
    std::size_t k = 0;
    for (; k + 2 <= n; k += 2)
    {
        double reciprocal[2];
        // One division serves two elements: for magnitudes 4 and 5 the product is 20, t is 0.05,
        // and the reciprocals are 5 * t = 0.25 and 4 * t = 0.2. The detour rounds differently from
        // 1 / m, so it has to be modelled for the bits to agree.
        const double product = m[k] * m[k + 1];
        if (std::fpclassify(product) == FP_NORMAL)
        {
            const double t = 1.0 / product;
            reciprocal[0] = m[k + 1] * t;
            reciprocal[1] = m[k] * t;
        }
        else
        {
            // With an unusable product each element gets its own division, including a partner
            // whose magnitude is ordinary. A zero magnitude sets the flag and takes a NaN
            // reciprocal, which makes both parts NaN. A NaN magnitude is not equal to zero, so it
            // yields NaN without the flag, and an infinite one yields a reciprocal of 0.
            for (int j = 0; j < 2; ++j)
            {
                const bool isZero = m[k + j] == 0.0;
                zero = zero || isZero;
                reciprocal[j] = isZero ? nan : 1.0 / m[k + j];
            }
        }
        for (int j = 0; j < 2; ++j)
        {
            q[2 * (k + j)] = nRe[k + j] * reciprocal[j];
            q[2 * (k + j) + 1] = nIm[k + j] * reciprocal[j];
        }
    }
    if (k < n)
    {
        // The odd element stores the NaN directly instead of multiplying by it, so its bits are
        // fixed: 0x7FF8000000000000 in both parts.
        if (m[k] == 0.0)
        {
            zero = true;
            q[2 * k] = nan;
            q[2 * k + 1] = nan;
        }
        else
        {
            const double reciprocal = 1.0 / m[k];
            q[2 * k] = nRe[k] * reciprocal;
            q[2 * k + 1] = nIm[k] * reciprocal;
        }
    }
    return q;
}

// ---- Values ----

float ordinaryFloat(std::mt19937& rng)
{
    // Magnitudes from 0.25 to 4 keep the arithmetic well inside the normal range. The squared
    // magnitude of a complex divisor made of two such parts lies between 0.125 and 32, so no group
    // falls back to exact division because of its values.
    std::uniform_real_distribution<float> magnitude(0.25f, 4.0f);
    return std::bernoulli_distribution(0.5)(rng) ? magnitude(rng) : -magnitude(rng);
}

std::vector<float> ordinaryFloats(std::mt19937& rng, std::size_t n)
{
    std::vector<float> values(n);
    for (float& x : values)
        x = ordinaryFloat(rng);
    return values;
}

// The product of four such divisors has a magnitude between 1/256 and 256, so steps of eight made
// of them stay on the shared-reciprocal path of modelDivideDouble.
double ordinaryDouble(std::mt19937& rng)
{
    std::uniform_real_distribution<double> magnitude(0.25, 4.0);
    return std::bernoulli_distribution(0.5)(rng) ? magnitude(rng) : -magnitude(rng);
}

// Divisors the estimate cannot serve, or that stop the shared products.
const std::vector<float>& specialFloats()
{
    // Besides zeros, NaN and infinities: two subnormals, and two values above 2^126, whose
    // reciprocals are themselves below the smallest normal float.
    static const std::vector<float> values = {
        0.0f, -0.0f, floatFromBits(kQuietNan), 1e-40f, -3e-39f, kInf, -kInf, 0x1p127f, -0x1.8p126f};
    return values;
}

const std::vector<double>& specialDoubles()
{
    // Some of these stop a product alone and some just in company. 1e-310 times three ordinary
    // divisors stays subnormal, while 1e300 times three ordinary ones is still normal and
    // overflows only together with another large value. As a part of a complex divisor, 1e200
    // squares to infinity and 1e-200 to zero.
    static const std::vector<double> values = {0.0, -0.0, std::nan(""), 1e-310, kInfD, -kInfD, 1e300, -1e-200, 1e200};
    return values;
}

// The cases reach the kernels through set().floatDivision, so the same expectations apply to each
// kernel set the suite is instantiated for.
class FloatDivision : public KernelSetTest
{
};

// ---- A constant by floats ----

TEST_P(FloatDivision, ConstantByOrdinaryFloatsFollowsTheEstimateAtEveryPlacement)
{
    // The fixed seed and the single generator shared by all placements make a failing length and
    // offset repeatable, as long as the order of the draws is unchanged.
    std::mt19937 rng(11);
    forEachPlacement(1, [&](int n, std::size_t offset) {
        SCOPED_TRACE(::testing::Message() << "length " << n << ", offset " << offset);
        const std::vector<float> x = ordinaryFloats(rng, static_cast<std::size_t>(n));
        const float v = ordinaryFloat(rng) * 100.0f;
        GuardedBuffer src = guardedArray(x, arrayOffset(offset, 0));
        GuardedBuffer value = guardedArray(std::vector<float>{v}, 0);
        // The prefill of -1 cannot pass for a result: the constant's magnitude is at least 25 and
        // the divisors' at most 4, so a quotient is at least 6.25 in magnitude.
        GuardedBuffer dst = guardedArray(std::vector<float>(x.size(), -1.0f), arrayOffset(offset, 1));
        EXPECT_EQ(set().floatDivision.divideConstantBy(src.as<float>(), value.as<float>(), dst.as<float>(), n), 0);
        std::vector<float> expected(x.size());
        for (std::size_t k = 0; k < x.size(); ++k)
        {
            expected[k] = estimatedConstantQuotient(v, x[k]);
            // This checks the model against true division, not the kernel. The bit comparison
            // after the loop then carries the bound over to the kernel's results.
            ASSERT_LE(ulpDistance(expected[k], v / x[k]), 2) << v << " / " << x[k];
        }
        ASSERT_TRUE(sameFloats(expected, dst.values<float>()));
        ASSERT_EQ(src.values<float>(), x);
        ASSERT_TRUE(dst.guardsIntact());
        ASSERT_TRUE(src.guardsIntact());
    });
}

// A lane is either the estimate's or the exact rule's, and a special
// divisor's lane always the exact rule's; the flag says whether a divisor
// was zero. In place too.
TEST_P(FloatDivision, ConstantBySpecialDivisorsGivesTheExactRuleInTheirLanes)
{
    // x keeps the original divisors and the expectations are computed from it, as the in-place
    // runs overwrite the source buffer.
    std::mt19937 rng(12);
    const std::vector<float>& specials = specialFloats();
    // The NaN constant has the same bits as the NaN among the special divisors, so the expected
    // bits of a NaN divided by a NaN do not depend on which operand's payload survives.
    for (const float v : {1.0f, -3.0f, 0.0f, floatFromBits(kQuietNan), kInf})
    {
        forEachPlacement(4, [&](int n, std::size_t offset) {
            SCOPED_TRACE(::testing::Message() << "length " << n << ", offset " << offset << ", constant " << v);
            std::vector<float> x = ordinaryFloats(rng, static_cast<std::size_t>(n));
            std::vector<bool> special(x.size(), false);
            bool zero = false;
            for (std::size_t k = 0; k < x.size(); ++k)
            {
                // About one divisor in six is special, so a group may hold none, one or several.
                // Zeros of either sign count for the flag; subnormals, infinities and NaN do not.
                if (std::uniform_int_distribution<int>(0, 5)(rng) == 0)
                {
                    x[k] = specials[std::uniform_int_distribution<std::size_t>(0, specials.size() - 1)(rng)];
                    special[k] = true;
                    zero = zero || x[k] == 0.0f;
                }
            }
            // With offsets in steps of 4, the runs at 4 and 12 write over their source and those
            // at 0 and 8 use the separate destination.
            const bool inPlace = offset % 8 == 4;
            GuardedBuffer src = guardedArray(x, arrayOffset(offset, 0));
            GuardedBuffer value = guardedArray(std::vector<float>{v}, 0);
            GuardedBuffer dst = guardedArray(std::vector<float>(x.size(), -1.0f), arrayOffset(offset, 1));
            float* out = inPlace ? src.as<float>() : dst.as<float>();
            const int flag = set().floatDivision.divideConstantBy(src.as<float>(), value.as<float>(), out, n);
            EXPECT_EQ(flag, zero ? 1 : 0);
            const std::vector<float> q = inPlace ? src.values<float>() : dst.values<float>();
            for (std::size_t k = 0; k < x.size(); ++k)
            {
                const float exact = exactConstantQuotient(v, x[k]);
                const float estimate = estimatedConstantQuotient(v, x[k]);
                const bool isExact = sameFloats({exact}, {q[k]});
                // An infinite constant has to give the exact quotient in ordinary lanes as well.
                // The estimate's formula would compute e * q0 + q0 with an infinite q0, which is
                // NaN when e is zero or negative.
                if (special[k] || std::isnan(v) || std::isinf(v))
                {
                    ASSERT_TRUE(isExact) << "element " << k << " of " << x[k] << ": " << q[k];
                }
                else
                {
                    // An ordinary lane may hold either result, because a special divisor beside it
                    // moves its whole group to exact division, and this test does not model where
                    // the groups begin.
                    ASSERT_TRUE(isExact || sameFloats({estimate}, {q[k]})) << "element " << k;
                }
            }
            ASSERT_TRUE(dst.guardsIntact());
            ASSERT_TRUE(src.guardsIntact());
        });
    }
}

TEST_P(FloatDivision, ConstantByKnownGroups)
{
    // One group holding an ordinary divisor, both zeros and a NaN. The -0 gives plus infinity,
    // where IEEE division of 1 by it would give minus infinity. The return value is 1 although two
    // lanes hold zeros.
    alignas(16) const float x[4] = {2.0f, 0.0f, -0.0f, floatFromBits(kQuietNan)};
    alignas(16) float q[4];
    const float one = 1.0f;
    EXPECT_EQ(set().floatDivision.divideConstantBy(x, &one, q, 4), 1);
    EXPECT_TRUE(sameFloats({0.5f, kInf, kInf, floatFromBits(kQuietNan)}, {q[0], q[1], q[2], q[3]}));

    // A step of eight with a zero divisor in its second group: the first
    // group keeps its estimated quotients.
    alignas(16) const float y[8] = {3.0f, 7.0f, 0.1f, 1.7f, 5.0f, -0.0f, 3.0f, 9.0f};
    // Both arrays are aligned, so elements 0 to 3 and 4 to 7 form the two groups. Expecting the
    // estimate for the first four pins that the exact path is chosen per group and not for the
    // whole step.
    alignas(16) float r[8];
    const float v = 2.0f;
    EXPECT_EQ(set().floatDivision.divideConstantBy(y, &v, r, 8), 1);
    std::vector<float> expected(8);
    for (int k = 0; k < 8; ++k)
        expected[k] = k < 4 ? estimatedConstantQuotient(v, y[k]) : exactConstantQuotient(v, y[k]);
    EXPECT_TRUE(sameFloats(expected, std::vector<float>(r, r + 8)));
    // A zero divisor of either sign: infinity with the constant's sign.
    EXPECT_EQ(r[5], kInf);
}

// A NaN divisor of either sign, quiet or signalling, with a payload: in a
// group that holds a zero divisor the NaN 0x7FC00000, like the zero's lane,
// the group's other lanes exact; in the step's other group, and in the
// tail's single, which hold none, the IEEE quotient. Only the zeros warn.
TEST_P(FloatDivision, ConstantByNanDivisorsBesideAZeroDivisorGiveTheNan)
{
    const float v = -2.0f;
    for (const std::uint32_t nanBits : {0x7FC00000u, 0xFFC00000u, 0x7FC12345u, 0x7F800001u, 0xFFA5A5A5u})
    {
        // Eleven elements make one step of eight, a pair and a single. The NaN divisors at 1 and 8
        // share a group with a zero; those at 6 and 10 do not.
        const float nan = floatFromBits(nanBits);
        // A step of eight, the tail's pair and single.
        alignas(16) const float x[11] = {3.0f, nan, -0.0f, 5.0f, 7.0f, 9.0f, nan, 1.5f, nan, 0.0f, nan};
        alignas(16) float q[11];
        for (const bool withZero : {true, false})
        {
            alignas(16) float divisors[11];
            std::copy(std::begin(x), std::end(x), divisors);
            // Replacing both zeros by 0.5 leaves the NaN divisors where they were, so the second
            // run shows that the zeros alone cause the fixed NaN and the flag.
            if (!withZero)
                divisors[2] = divisors[9] = 0.5f;
            SCOPED_TRACE(::testing::Message() << "divisor 0x" << std::hex << nanBits << (withZero ? ", zeros" : ""));
            EXPECT_EQ(set().floatDivision.divideConstantBy(divisors, &v, q, 11), withZero ? 1 : 0);
            // The processor's own division supplies the expected bits. It keeps the divisor's sign
            // and payload and makes a signalling NaN quiet: 0x7F800001 becomes 0x7FC00001.
            const std::uint32_t ieee = floatBits(v / nan);
            EXPECT_EQ(floatBits(q[1]), withZero ? kQuietNan : ieee);
            EXPECT_EQ(floatBits(q[8]), withZero ? kQuietNan : ieee);
            EXPECT_EQ(floatBits(q[6]), ieee);
            EXPECT_EQ(floatBits(q[10]), ieee);
            if (withZero)
            {
                // The neighbours of the zero are exact quotients of -2, and both zeros, -0 at 2
                // and +0 at 9, give minus infinity from the constant's sign.
                EXPECT_TRUE(sameFloats({v / 3.0f, -kInf, v / 5.0f, -kInf}, {q[0], q[2], q[3], q[9]}));
            }
        }
    }
}

// ---- Complex floats ----

TEST_P(FloatDivision, ComplexFloatsFollowTheEstimateAndStayWithinThreeUlps)
{
    // Steps of 4 bytes also place complex elements across an 8-byte boundary, and divisor,
    // dividend and destination each get an offset of their own.
    std::mt19937 rng(21);
    forEachPlacement(4, [&](int n, std::size_t offset) {
        SCOPED_TRACE(::testing::Message() << "length " << n << ", offset " << offset);
        const std::vector<float> a = ordinaryFloats(rng, 2 * static_cast<std::size_t>(n));
        const std::vector<float> b = ordinaryFloats(rng, 2 * static_cast<std::size_t>(n));
        GuardedBuffer divisor = guardedArray(a, arrayOffset(offset, 0));
        GuardedBuffer dividend = guardedArray(b, arrayOffset(offset, 1));
        GuardedBuffer dst = guardedArray(std::vector<float>(a.size(), -1.0f), arrayOffset(offset, 2));
        EXPECT_EQ(set().floatDivision.divideComplexFloat(divisor.as<float>(), dividend.as<float>(), dst.as<float>(), n),
                  0);
        const std::vector<float> q = dst.values<float>();
        std::vector<float> expected(a.size());
        for (std::size_t k = 0; k < a.size(); k += 2)
        {
            const ComplexFloat e = estimatedComplexQuotient({a[k], a[k + 1]}, {b[k], b[k + 1]});
            expected[k] = e.re;
            expected[k + 1] = e.im;
            long double re;
            long double im;
            trueComplexQuotient({a[k], a[k + 1]}, {b[k], b[k + 1]}, re, im);
            // Within three units in the last place of the quotient's
            // magnitude, part by part (a part far below the magnitude comes
            // from a cancellation whose absolute error is what counts): the
            // single-precision products and the one Newton step reach about
            // 2.4 of them.
            const long double bound = 0x1.8p-22L * std::hypot(re, im);
            // 0x1.8p-22 is 3 * 2^-23, three times the spacing of floats at 1, scaled by the
            // magnitude of the true quotient. Unlike in the constant's test, the bound is applied
            // to the kernel's own output.
            ASSERT_LE(std::fabs(q[k] - re), bound) << "element " << k / 2;
            ASSERT_LE(std::fabs(q[k + 1] - im), bound) << "element " << k / 2;
        }
        ASSERT_TRUE(sameFloats(expected, q));
        ASSERT_TRUE(dst.guardsIntact());
    });
}

TEST_P(FloatDivision, ComplexFloatZeroDivisorsAreNanAndSetTheirLaneBit)
{
    // The divisors are 0, 1, i and 3 + 4i. The zero is in lane 0, so the expected return value is
    // bit 0, which is 1.
    alignas(16) const float a[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 3.0f, 4.0f};
    alignas(16) const float b[8] = {1.0f, 1.0f, 2.0f, 3.0f, 2.0f, 3.0f, 25.0f, 0.0f};
    alignas(16) float q[8];
    EXPECT_EQ(set().floatDivision.divideComplexFloat(a, b, q, 4), 1);
    EXPECT_TRUE(std::isnan(q[0]) && std::isnan(q[1]));
    // The other lanes keep the estimate.
    for (int k = 1; k < 4; ++k)
    {
        const ComplexFloat e = estimatedComplexQuotient({a[2 * k], a[2 * k + 1]}, {b[2 * k], b[2 * k + 1]});
        EXPECT_TRUE(sameFloats({e.re, e.im}, {q[2 * k], q[2 * k + 1]})) << "element " << k;
    }
    // Worked by hand: (2 + 3i) / 1 is 2 + 3i, (2 + 3i) / i is 3 - 2i, and 25 / (3 + 4i) is 3 - 4i.
    // The tolerance allows for the estimate's last places.
    EXPECT_NEAR(q[2], 2.0f, 1e-6f);
    EXPECT_NEAR(q[3], 3.0f, 1e-6f);
    EXPECT_NEAR(q[4], 3.0f, 1e-6f);
    EXPECT_NEAR(q[5], -2.0f, 1e-6f);
    EXPECT_NEAR(q[6], 3.0f, 1e-6f);
    EXPECT_NEAR(q[7], -4.0f, 1e-6f);

    // (-0, -0) in the third lane of an aligned group.
    alignas(16) const float c[8] = {1.0f, 1.0f, 2.0f, 2.0f, -0.0f, -0.0f, 1.0f, 2.0f};
    // The zero in lane 2 sets bit 2, hence 4. Negative zeros count as zeros, since their squared
    // magnitude is +0.
    EXPECT_EQ(set().floatDivision.divideComplexFloat(c, b, q, 4), 4);
    EXPECT_TRUE(std::isnan(q[4]) && std::isnan(q[5]));

    // Any element, any alignment: NaN parts and a flag.
    std::mt19937 rng(22);
    // Lengths to 9 put the zero into groups, tails and single elements. The flag is compared just
    // with 0, as this loop does not pin which bit belongs to which position.
    for (int n = 1; n <= 9; ++n)
        for (int zeroAt = 0; zeroAt < n; ++zeroAt)
            for (std::size_t offset = 0; offset < 16; offset += 4)
            {
                std::vector<float> x = ordinaryFloats(rng, 2 * static_cast<std::size_t>(n));
                x[2 * zeroAt] = 0.0f;
                x[2 * zeroAt + 1] = -0.0f;
                const std::vector<float> y = ordinaryFloats(rng, x.size());
                GuardedBuffer divisor = guardedArray(x, offset);
                GuardedBuffer dividend = guardedArray(y, 0);
                GuardedBuffer dst = guardedArray(std::vector<float>(x.size()), offset);
                EXPECT_NE(set().floatDivision.divideComplexFloat(divisor.as<float>(), dividend.as<float>(),
                                                                 dst.as<float>(), n),
                          0);
                const std::vector<float> q2 = dst.values<float>();
                EXPECT_TRUE(std::isnan(q2[2 * zeroAt]) && std::isnan(q2[2 * zeroAt + 1]));
                for (int k = 0; k < n; ++k)
                {
                    if (k != zeroAt)
                    {
                        // The neighbours have ordinary divisors, so a NaN there would mean that
                        // the zero lane had spread into them.
                        ASSERT_FALSE(std::isnan(q2[2 * k]) || std::isnan(q2[2 * k + 1]));
                    }
                }
            }
}

// Squared magnitudes that underflow, are subnormal, overflow or exceed the
// estimate's range: their groups are divided exactly, without a flag.
TEST_P(FloatDivision, ComplexFloatDivisorsTheEstimateCannotServeGetTheirQuotients)
{
    struct Case
    {
        ComplexFloat a;
        ComplexFloat b;
    };
    // The true quotients are ordinary numbers although the squared magnitudes are not: the first
    // case is 2 + 4i, the second 0.5 - 0.5i, the third 2 - i and the last 0.2 - 1.4i.
    const Case cases[] = {
        {{1e-30f, 0.0f}, {2e-30f, 4e-30f}},    // m underflows to 0
        {{1e-20f, 1e-20f}, {1e-20f, 0.0f}},    // m subnormal
        {{3e19f, 0.0f}, {6e19f, -3e19f}},      // m infinite
        {{1e19f, 1e18f}, {1e19f, 1e19f}},      // m above 2^126
        {{-2e-23f, 1e-23f}, {1e-23f, 3e-23f}}, // m subnormal
    };
    std::mt19937 rng(23);
    for (const Case& c : cases)
        for (int n = 1; n <= 9; ++n)
            for (int at = 0; at < n; ++at)
                for (std::size_t offset = 0; offset < 16; offset += 4)
                {
                    std::vector<float> a = ordinaryFloats(rng, 2 * static_cast<std::size_t>(n));
                    std::vector<float> b = ordinaryFloats(rng, a.size());
                    a[2 * at] = c.a.re;
                    a[2 * at + 1] = c.a.im;
                    b[2 * at] = c.b.re;
                    b[2 * at + 1] = c.b.im;
                    GuardedBuffer divisor = guardedArray(a, offset);
                    GuardedBuffer dividend = guardedArray(b, arrayOffset(offset, 1));
                    GuardedBuffer dst = guardedArray(std::vector<float>(a.size()), arrayOffset(offset, 2));
                    // The return value must stay 0 even where m underflows to 0: the divisor
                    // itself is not zero, so a test of m alone would report it wrongly.
                    ASSERT_EQ(set().floatDivision.divideComplexFloat(divisor.as<float>(), dividend.as<float>(),
                                                                     dst.as<float>(), n),
                              0);
                    const std::vector<float> q = dst.values<float>();
                    for (int k = 0; k < n; ++k)
                    {
                        long double re;
                        long double im;
                        trueComplexQuotient({a[2 * k], a[2 * k + 1]}, {b[2 * k], b[2 * k + 1]}, re, im);
                        // The difficult element must lie within one unit of the rounded true
                        // quotient. Its neighbours may have been estimated or divided exactly,
                        // depending on the group they fall in, so they get the wider bound of the
                        // estimate.
                        if (k == at)
                        {
                            ASSERT_LE(ulpDistance(q[2 * k], static_cast<float>(re)), 1)
                                << "case " << c.a.re << ", element " << k << " of " << n;
                            ASSERT_LE(ulpDistance(q[2 * k + 1], static_cast<float>(im)), 1)
                                << "case " << c.a.re << ", element " << k << " of " << n;
                        }
                        else
                        {
                            const long double bound = 0x1.8p-22L * std::hypot(re, im);
                            ASSERT_LE(std::fabs(q[2 * k] - re), bound) << "element " << k << " of " << n;
                            ASSERT_LE(std::fabs(q[2 * k + 1] - im), bound) << "element " << k << " of " << n;
                        }
                    }
                }
}

// ---- Doubles ----

TEST_P(FloatDivision, DoublesFollowTheProductPathAtEveryPlacement)
{
    // Steps of 8 bytes leave two placements. At offset 0 all three arrays are aligned; at offset 8
    // the destination lies 8 bytes past a boundary, so the kernel's single head element is
    // exercised too.
    std::mt19937 rng(31);
    const std::vector<double>& specials = specialDoubles();
    for (const bool withSpecials : {false, true})
    {
        forEachPlacement(8, [&](int n, std::size_t offset) {
            SCOPED_TRACE(::testing::Message()
                         << "length " << n << ", offset " << offset << ", specials " << withSpecials);
            std::vector<double> a(static_cast<std::size_t>(n));
            std::vector<double> b(a.size());
            bool zero = false;
            for (std::size_t k = 0; k < a.size(); ++k)
            {
                a[k] = ordinaryDouble(rng);
                b[k] = ordinaryDouble(rng);
                if (withSpecials && std::uniform_int_distribution<int>(0, 7)(rng) == 0)
                    a[k] = specials[std::uniform_int_distribution<std::size_t>(0, specials.size() - 1)(rng)];
                if (withSpecials && std::uniform_int_distribution<int>(0, 7)(rng) == 0)
                    b[k] = specials[std::uniform_int_distribution<std::size_t>(0, specials.size() - 1)(rng)];
                // Collected from the inputs, so that both the kernel's flag and the model's are
                // checked against something neither of them computed.
                zero = zero || a[k] == 0.0;
            }
            GuardedBuffer divisor = guardedArray(a, arrayOffset(offset, 0));
            GuardedBuffer dividend = guardedArray(b, arrayOffset(offset, 1));
            GuardedBuffer dst = guardedArray(std::vector<double>(a.size()), arrayOffset(offset, 2));
            const int flag =
                set().floatDivision.divideDouble(divisor.as<double>(), dividend.as<double>(), dst.as<double>(), n);
            bool modelZero = false;
            // The destination buffer has to exist before the model runs, since its address decides
            // whether element 0 is handled alone.
            const std::vector<double> expected = modelDivideDouble(a, b, addressOf(dst), modelZero);
            EXPECT_EQ(flag != 0, zero);
            EXPECT_EQ(modelZero, zero);
            const std::vector<double> q = dst.values<double>();
            ASSERT_TRUE(sameDoubles(expected, q));
            if (!withSpecials)
            {
                // The shared reciprocals and the rounding to four units.
                for (std::size_t k = 0; k < a.size(); ++k)
                    ASSERT_LE(doubleUlps(q[k], b[k] / a[k]), 4) << "element " << k;
            }
            ASSERT_TRUE(dst.guardsIntact());
        });
    }
}

TEST_P(FloatDivision, DoublesKnownCases)
{
    alignas(16) double a[8];
    alignas(16) double b[8];
    alignas(16) double q[8];
    for (int k = 0; k < 8; ++k)
    {
        a[k] = 3.0;
        b[k] = 1.0;
    }
    EXPECT_EQ(set().floatDivision.divideDouble(a, b, q, 8), 0);
    // 1/3 has a bit pattern ending in 0x55, which the rounding turns into 0x54, the next double
    // towards zero. An unrounded quotient would fail this check.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(q[k], std::nextafter(1.0 / 3.0, 0.0)) << "element " << k;
    // A length of 1 does not reach the step of eight, so the result is the plain quotient, without
    // the rounding seen above.
    EXPECT_EQ(set().floatDivision.divideDouble(a, b, q, 1), 0);
    EXPECT_EQ(q[0], 1.0 / 3.0);

    // The zero makes the first lane's product zero, so the whole step is divided element by
    // element. The quotients 0.5, 0.25 and 0.125 must therefore come out exact.
    const double divisors[8] = {0.0, 2.0, 4.0, 8.0, 1.0, 1.0, 1.0, 1.0};
    const double dividends[8] = {-3.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    std::copy(divisors, divisors + 8, a);
    std::copy(dividends, dividends + 8, b);
    EXPECT_NE(set().floatDivision.divideDouble(a, b, q, 8), 0);
    const double expected[8] = {-kInfD, 0.5, 0.25, 0.125, 1.0, 1.0, 1.0, 1.0};
    EXPECT_TRUE(sameDoubles(std::vector<double>(expected, expected + 8), std::vector<double>(q, q + 8)));

    // A zero divisor whose product lane is NaN (0 times infinity) is still
    // reported, and still gives infinity with the dividend's sign.
    const double mixed[8] = {0.0, 2.0, 4.0, 8.0, kInfD, 1.0, 1.0, 1.0};
    std::copy(mixed, mixed + 8, a);
    // The dividend is made positive so that the result differs in sign from the previous call's.
    // The other dividends are still 1, which gives 1 / infinity = 0 at element 4.
    b[0] = 5.0;
    EXPECT_NE(set().floatDivision.divideDouble(a, b, q, 8), 0);
    EXPECT_EQ(q[0], kInfD);
    EXPECT_EQ(q[4], 0.0);

    // A NaN dividend keeps its bits through the last-two-bits rounding.
    for (int k = 0; k < 8; ++k)
    {
        a[k] = 3.0;
        b[k] = 1.0;
    }
    // Both patterns are ones the rounding would destroy: adding 2 carries out of the payload into
    // or past the sign bit. The divisors are all 3, so this step does take the path that rounds,
    // and a NaN dividend alone sets no flag.
    b[2] = doubleFromBits(0x7FFFFFFFFFFFFFFFull);
    b[3] = doubleFromBits(0xFFFFFFFFFFFFFFFEull);
    EXPECT_EQ(set().floatDivision.divideDouble(a, b, q, 8), 0);
    EXPECT_EQ(doubleBits(q[2]), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(doubleBits(q[3]), 0xFFFFFFFFFFFFFFFEull);
}

// ---- Complex doubles ----

TEST_P(FloatDivision, ComplexDoublesFollowThePairsAtEveryPlacement)
{
    // The model takes no destination address: pairs are formed from the first element on at both
    // offsets, so the same inputs must give the same bits wherever the arrays lie.
    std::mt19937 rng(41);
    const std::vector<double>& specials = specialDoubles();
    for (const bool withSpecials : {false, true})
    {
        forEachPlacement(8, [&](int n, std::size_t offset) {
            SCOPED_TRACE(::testing::Message() << "length " << n << ", offset " << offset);
            std::vector<double> a(2 * static_cast<std::size_t>(n));
            std::vector<double> b(a.size());
            for (std::size_t k = 0; k < a.size(); ++k)
            {
                a[k] = ordinaryDouble(rng);
                b[k] = ordinaryDouble(rng);
            }
            if (withSpecials)
                for (std::size_t k = 0; k < a.size(); k += 2)
                    if (std::uniform_int_distribution<int>(0, 5)(rng) == 0)
                    {
                        a[k] = specials[std::uniform_int_distribution<std::size_t>(0, specials.size() - 1)(rng)];
                        // The imaginary part is zero or a copy of the special value, so a special
                        // zero gives a zero magnitude in both cases and the extreme values are met
                        // alone and doubled.
                        a[k + 1] = std::bernoulli_distribution(0.5)(rng) ? 0.0 : a[k];
                    }
            GuardedBuffer divisor = guardedArray(a, arrayOffset(offset, 0));
            GuardedBuffer dividend = guardedArray(b, arrayOffset(offset, 1));
            GuardedBuffer dst = guardedArray(std::vector<double>(a.size()), arrayOffset(offset, 2));
            const int flag = set().floatDivision.divideComplexDouble(divisor.as<double>(), dividend.as<double>(),
                                                                     dst.as<double>(), n);
            bool zero = false;
            const std::vector<double> expected = modelDivideComplexDouble(a, b, zero);
            // The expected flag comes from the model and not from the divisors, because a zero
            // magnitude is what counts: 1e-200 squares to 0 in double, so such an element is
            // reported although it is not zero.
            EXPECT_EQ(flag != 0, zero);
            const std::vector<double> q = dst.values<double>();
            ASSERT_TRUE(sameDoubles(expected, q));
            if (!withSpecials)
            {
                for (std::size_t k = 0; k < a.size(); k += 2)
                {
                    const long double ar = a[k];
                    const long double ai = a[k + 1];
                    const long double m = ar * ar + ai * ai;
                    const long double re = (ar * b[k] + ai * b[k + 1]) / m;
                    const long double im = (ar * b[k + 1] - ai * b[k]) / m;
                    const long double scale = std::fabs(re) + std::fabs(im);
                    // The error is measured against the sum of both parts' magnitudes, since a
                    // part that nearly cancels keeps the absolute error of its larger products.
                    // 1e-15 is about 4.5 times 2^-52.
                    ASSERT_LE(std::fabs(q[k] - re), 1e-15L * scale);
                    ASSERT_LE(std::fabs(q[k + 1] - im), 1e-15L * scale);
                }
            }
            ASSERT_TRUE(dst.guardsIntact());
        });
    }
}

TEST_P(FloatDivision, ComplexDoubleZeroAndNanMagnitudes)
{
    const double nan = std::nan("");
    // A pair with a zero magnitude, a pair with a NaN one, a last odd zero.
    const double a[10] = {0.0, -0.0, 1.0, 1.0, nan, 0.0, 2.0, 0.0, 0.0, 0.0};
    const double b[10] = {1.0, 2.0, 2.0, 4.0, 1.0, 1.0, 4.0, 2.0, 3.0, 3.0};
    double q[10];
    // Five elements make two pairs and an odd one. In the first two pairs an unusable partner must
    // not disturb the ordinary element: (2 + 4i) / (1 + i) is still exactly 3 + i, and (4 + 2i) /
    // 2 exactly 2 + i.
    EXPECT_NE(set().floatDivision.divideComplexDouble(a, b, q, 5), 0);
    EXPECT_TRUE(std::isnan(q[0]) && std::isnan(q[1]));
    EXPECT_EQ(q[2], 3.0);
    EXPECT_EQ(q[3], 1.0);
    EXPECT_TRUE(std::isnan(q[4]) && std::isnan(q[5]));
    EXPECT_EQ(q[6], 2.0);
    EXPECT_EQ(q[7], 1.0);
    // The odd zero's NaN is checked by its bits, because it is stored as a constant; in the pairs
    // it comes out of a multiplication and just has to be a NaN.
    EXPECT_EQ(doubleBits(q[8]), 0x7FF8000000000000ull);
    EXPECT_EQ(doubleBits(q[9]), 0x7FF8000000000000ull);
    // NaN magnitudes alone raise no flag, in a pair and as the odd one.
    EXPECT_EQ(set().floatDivision.divideComplexDouble(a + 4, b + 4, q, 2), 0);
    // Starting at a + 4 makes the element with the NaN magnitude the first, so a count of 1 sends
    // it through the handling of the odd element.
    EXPECT_EQ(set().floatDivision.divideComplexDouble(a + 4, b + 4, q, 1), 0);
    EXPECT_TRUE(std::isnan(q[0]) && std::isnan(q[1]));
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(FloatDivision, floatDivision.divideConstantBy);
} // namespace float_division_test
