// The SSE sets' division and square-root loops, whose path decides the last
// bits: bit for bit against models of their units, heads, steps and tails
// built on this processor's estimates, at every length to 70 and every
// offset; the special values, the lanes the estimate cannot serve, and the
// square root's MXCSR rules.

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sseDivideSqrtTest
{
namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr std::uint32_t kZeroDivisorNanBits = 0x7FC00000u;
constexpr std::uint32_t kNegativeRootBits = 0xFFC00000u;
constexpr int kLongestModelled = 70;

std::uintptr_t address(const GuardedBuffer& buffer)
{
    return reinterpret_cast<std::uintptr_t>(buffer.data());
}

class DivideSse : public KernelSetTest
{
};

class SqrtSse : public KernelSetTest
{
};

// ---- Division model ----

// Lane by lane: in a unit that holds a zero divisor, a zero or NaN divisor
// gives infinity with the dividend's sign, or the NaN for a NaN divisor or a
// zero or NaN dividend; every other lane the IEEE quotient. Only a zero
// divisor warns.
float exactQuotient(float x, float d, bool unitHoldsZero, bool& zeroDivisor)
{
    if (d == 0.0f)
        zeroDivisor = true;
    if (d == 0.0f || (unitHoldsZero && std::isnan(d)))
    {
        return std::isnan(d) || x == 0.0f || std::isnan(x) ? floatFromBits(kZeroDivisorNanBits)
                                                           : std::copysign(kInfinity, x);
    }
    return x / d;
}

// The estimate's quotient; `served` false where the unit must go lane by
// lane (a zero divisor, an estimate of 0 or infinity, a quotient that is
// not finite).
float estimatedQuotient(float x, float d, bool& served)
{
    const float r = reciprocalEstimate(d);
    const float e = 1.0f - d * r;
    const float q0 = x * r;
    const float q = q0 + ((e * q0 + q0) * e);
    served = d != 0.0f && std::fabs(e) < 0.5f && std::fabs(q) < kInfinity;
    return q;
}

// One unit of `count` lanes from `first`: all by the estimate, or all
// lane by lane.
void divideUnit(const std::vector<float>& d, const std::vector<float>& x, std::vector<float>& q, std::size_t first,
                std::size_t count, bool& zeroDivisor)
{
    bool allServed = true;
    bool holdsZero = false;
    for (std::size_t k = first; k < first + count; ++k)
    {
        bool served = true;
        q[k] = estimatedQuotient(x[k], d[k], served);
        allServed = allServed && served;
        holdsZero = holdsZero || d[k] == 0.0f;
    }
    if (!allServed)
    {
        for (std::size_t k = first; k < first + count; ++k)
            q[k] = exactQuotient(x[k], d[k], holdsZero, zeroDivisor);
    }
}

// The loop's units for arrays at these addresses: groups of four (off the
// 4-byte grid), or one and two to the destination's 16-byte boundary, steps
// of eight, a four; then a pair and a single.
std::vector<float> divideModel(const std::vector<float>& d, const std::vector<float>& x, std::uintptr_t divisorAt,
                               std::uintptr_t dividendAt, std::uintptr_t dstAt, bool& zeroDivisor)
{
    const std::size_t n = x.size();
    std::vector<float> q(n);
    std::size_t i = 0;
    auto unit = [&](std::size_t count) {
        divideUnit(d, x, q, i, count, zeroDivisor);
        i += count;
    };
    if (((divisorAt | dividendAt | dstAt) & 3) != 0)
    {
        while (n - i >= 4)
            unit(4);
    }
    else
    {
        if ((dstAt & 4) != 0)
            unit(1);
        if (((dstAt + 4 * i) & 8) != 0 && n - i >= 2)
            unit(2);
        while (n - i >= 8)
            unit(8);
        if (n - i >= 4)
            unit(4);
    }
    if (n - i >= 2)
        unit(2);
    if (n > i)
        unit(1);
    return q;
}

// Operands of random sign and magnitude; with specials, now and then a
// zero, infinite, NaN, subnormal or huge divisor, or an infinite or NaN
// dividend.
std::vector<float> divisionInputs(std::mt19937& rng, int n, bool divisors, bool specials)
{
    const float specialDivisors[] = {0.0f,     -0.0f,   kInfinity, -kInfinity, std::numeric_limits<float>::quiet_NaN(),
                                     1.0e-40f, 3.0e38f, -2.5e38f,  1.0e-30f};
    std::uniform_real_distribution<float> exponent(-8.0f, 8.0f);
    std::uniform_int_distribution<int> pick(0, 39);
    std::vector<float> values(static_cast<std::size_t>(n));
    for (float& v : values)
    {
        const int p = pick(rng);
        if (specials && divisors && p < 9 && pick(rng) < 8)
            v = specialDivisors[p];
        else if (specials && !divisors && p == 0 && pick(rng) < 10)
            v = pick(rng) < 20 ? kInfinity : std::numeric_limits<float>::quiet_NaN();
        else
            v = std::exp2(exponent(rng)) * (p % 2 == 0 ? 1.0f : -1.0f);
    }
    return values;
}

bool anyZero(const std::vector<float>& values)
{
    for (float v : values)
        if (v == 0.0f)
            return true;
    return false;
}

::testing::AssertionResult sameBits(const std::vector<float>& actual, const std::vector<float>& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " values, " << expected.size() << " expected";
    for (std::size_t k = 0; k < actual.size(); ++k)
    {
        if (floatBits(actual[k]) != floatBits(expected[k]))
            return ::testing::AssertionFailure() << "element " << k << ": " << std::hex << floatBits(actual[k])
                                                 << ", expected " << floatBits(expected[k]);
    }
    return ::testing::AssertionSuccess();
}

// In place through the entry point and out of place through the checked
// kernel, both against the model at every length and offset; the warning
// exactly when a divisor equals zero.
TEST_P(DivideSse, FollowsTheUnitModelBitForBitAtEveryOffset)
{
    const DivideSqrtFamily& ops = set().divideSqrt;
    std::mt19937 rng(57);
    for (int n = 1; n <= kLongestModelled; ++n)
    {
        // Each length with ordinary operands and with special ones.
        for (bool special : {false, true})
        {
            const std::vector<float> d = divisionInputs(rng, n, true, special);
            const std::vector<float> x = divisionInputs(rng, n, false, special);
            const KernelStatus expected = anyZero(d) ? kernelWarnDivideByZero : kernelOk;
            for (std::size_t offset = 0; offset < 32; ++offset)
            {
                const std::string where = "length " + std::to_string(n) + ", offset " + std::to_string(offset);
                GuardedBuffer divisors(sizeof(float) * d.size(), (offset * 3) % 32);
                GuardedBuffer inOut(sizeof(float) * x.size(), offset);
                divisors.assign(d);
                inOut.assign(x);
                ASSERT_EQ(ops.divide(divisors.as<float>(), inOut.as<float>(), n), expected) << where;
                bool zeroDivisor = false;
                ASSERT_TRUE(sameBits(inOut.values<float>(),
                                     divideModel(d, x, address(divisors), address(inOut), address(inOut), zeroDivisor)))
                    << where << ", in place";
                ASSERT_TRUE(inOut.guardsIntact()) << where;

                GuardedBuffer dividends(sizeof(float) * x.size(), (offset * 7) % 32);
                GuardedBuffer out(sizeof(float) * x.size(), (offset * 5) % 32);
                dividends.assign(x);
                ASSERT_EQ(ops.divideFloat(divisors.as<float>(), dividends.as<float>(), out.as<float>(), n), expected)
                    << where;
                ASSERT_TRUE(sameBits(out.values<float>(), divideModel(d, x, address(divisors), address(dividends),
                                                                      address(out), zeroDivisor)))
                    << where << ", out of place";
                ASSERT_TRUE(sameBits(dividends.values<float>(), x)) << where << ", dividends unchanged";
                ASSERT_TRUE(out.guardsIntact()) << where;
            }
        }
    }
}

TEST_P(DivideSse, ZeroDivisorsGiveInfinitiesOrTheNanAndTheWarning)
{
    GuardedBuffer divisors(sizeof(float) * 4, 0);
    GuardedBuffer inOut(sizeof(float) * 4, 0);
    divisors.assign(std::vector<float>{0.0f, -0.0f, 0.0f, floatFromBits(kZeroDivisorNanBits)});
    inOut.assign(std::vector<float>{1.0f, -1.0f, 0.0f, 5.0f});
    ASSERT_EQ(set().divideSqrt.divide(divisors.as<float>(), inOut.as<float>(), 4), kernelWarnDivideByZero);
    const std::vector<std::uint32_t> expected = {0x7F800000u, 0xFF800000u, kZeroDivisorNanBits, kZeroDivisorNanBits};
    EXPECT_EQ(inOut.values<std::uint32_t>(), expected);
}

// NaN divisors of either sign, quiet or signalling, with payloads. In a unit
// that holds a zero divisor (a group, or in the body a step of eight) they are
// divided lane by lane with it and give the NaN 0x7FC00000 whatever the
// dividend; in a unit without one, the IEEE quotient, which keeps the
// divisor's sign and payload unless the dividend is a NaN too. Only the zero
// divisor warns. By hand 4 bytes past a 16-byte boundary, whose units are a
// single and a pair in the head, two steps, a four, and a pair and a single in
// the tail; against the unit model at every offset, off the 4-byte grid
// included, in and out of place.
TEST_P(DivideSse, NanDivisorsBesideAZeroDivisorGiveTheNanAndElsewhereTheIeeeQuotient)
{
    const DivideSqrtFamily& ops = set().divideSqrt;
    const std::uint32_t nanDivisors[] = {0x7FC00000u, 0xFFC00000u, 0x7FC12345u, 0xFFE00001u, 0x7F800001u, 0xFFA5A5A5u};
    const float dividends[] = {1.0f, -3.0f, 0.0f, -kInfinity, floatFromBits(0x7FD00001u)};
    // A NaN divisor's lane and the lane of a zero in its unit: the head's
    // pair, the first step across its two groups, the second step within a
    // group, the four, the tail's pair. The head's and the tail's single
    // share their group with the lanes of 1.0 alone.
    const std::pair<std::size_t, std::size_t> besideZero[] = {{2, 1}, {9, 4}, {12, 14}, {20, 22}, {24, 23}};
    const std::size_t alone[] = {0, 25};
    const int n = 26;
    for (const std::uint32_t nanBits : nanDivisors)
    {
        const float nan = floatFromBits(nanBits);
        for (const float dividend : dividends)
        {
            for (const bool withZero : {true, false})
            {
                std::vector<float> d(n);
                std::vector<float> x(n);
                for (std::size_t k = 0; k < d.size(); ++k)
                {
                    d[k] = 1.5f + 0.25f * static_cast<float>(k);
                    x[k] = 2.5f - 0.5f * static_cast<float>(k);
                }
                for (const auto& [nanAt, zeroAt] : besideZero)
                {
                    d[nanAt] = nan;
                    x[nanAt] = dividend;
                    d[zeroAt] = !withZero ? 0.5f : zeroAt % 2 == 0 ? 0.0f : -0.0f;
                }
                for (const std::size_t k : alone)
                {
                    d[k] = nan;
                    x[k] = dividend;
                }
                std::ostringstream where;
                where << std::hex << dividend << " / 0x" << nanBits << (withZero ? " beside a zero" : "");
                const KernelStatus expected = withZero ? kernelWarnDivideByZero : kernelOk;

                GuardedBuffer divisors(sizeof(float) * n, 4);
                GuardedBuffer inOut(sizeof(float) * n, 4);
                divisors.assign(d);
                inOut.assign(x);
                ASSERT_EQ(ops.divide(divisors.as<float>(), inOut.as<float>(), n), expected) << where.str();
                const std::uint32_t ieee = floatBits(dividend / nan);
                for (const auto& [nanAt, zeroAt] : besideZero)
                    EXPECT_EQ(floatBits(inOut.get<float>(nanAt)), withZero ? kZeroDivisorNanBits : ieee)
                        << where.str() << " at " << nanAt;
                for (const std::size_t k : alone)
                    EXPECT_EQ(floatBits(inOut.get<float>(k)), ieee) << where.str() << " at " << k;

                for (std::size_t offset = 0; offset < 32; ++offset)
                {
                    const std::string at = where.str() + ", offset " + std::to_string(offset);
                    GuardedBuffer offsetDivisors(sizeof(float) * n, (offset * 3) % 32);
                    GuardedBuffer offsetInOut(sizeof(float) * n, offset);
                    GuardedBuffer dividends(sizeof(float) * n, (offset * 7) % 32);
                    GuardedBuffer out(sizeof(float) * n, (offset * 5) % 32);
                    offsetDivisors.assign(d);
                    offsetInOut.assign(x);
                    dividends.assign(x);
                    ASSERT_EQ(ops.divide(offsetDivisors.as<float>(), offsetInOut.as<float>(), n), expected) << at;
                    bool zeroDivisor = false;
                    ASSERT_TRUE(sameBits(offsetInOut.values<float>(),
                                         divideModel(d, x, address(offsetDivisors), address(offsetInOut),
                                                     address(offsetInOut), zeroDivisor)))
                        << at << ", in place";
                    ASSERT_EQ(ops.divideFloat(offsetDivisors.as<float>(), dividends.as<float>(), out.as<float>(), n),
                              expected)
                        << at;
                    ASSERT_TRUE(
                        sameBits(out.values<float>(), divideModel(d, x, address(offsetDivisors), address(dividends),
                                                                  address(out), zeroDivisor)))
                        << at << ", out of place";
                }
            }
        }
    }
}

// Operands whose estimated quotient differs from the IEEE one with this
// processor's estimates, from a small candidate set, at most `wanted`.
std::vector<std::pair<float, float>> operandsTheEstimateRounds(std::size_t wanted)
{
    std::vector<std::pair<float, float>> found;
    for (int k = 0; k < 256 && found.size() < wanted; ++k)
    {
        const float d = 1.0f + 0.37f * static_cast<float>(k);
        const float x = 3.1f - 0.53f * static_cast<float>(k);
        bool served = true;
        if (floatBits(estimatedQuotient(x, d, served)) != floatBits(x / d))
            found.emplace_back(d, x);
    }
    return found;
}

// A step of eight with one zero divisor is divided lane by lane: its other
// seven quotients are the IEEE ones, where the estimate differs in some.
TEST_P(DivideSse, OtherLanesOfAStepWithAZeroDivisorAreExact)
{
    const int n = 24;
    std::vector<float> d(n);
    std::vector<float> x(n);
    for (int k = 0; k < n; ++k)
    {
        d[static_cast<std::size_t>(k)] = 1.0f + 0.37f * static_cast<float>(k);
        x[static_cast<std::size_t>(k)] = 3.1f - 0.53f * static_cast<float>(k);
    }
    // The step's other lanes, where this processor's estimate can show the
    // path they take.
    const std::vector<std::pair<float, float>> telling = operandsTheEstimateRounds(7);
    const std::size_t lanes[] = {8, 9, 10, 12, 13, 14, 15};
    for (std::size_t m = 0; m < telling.size(); ++m)
        std::tie(d[lanes[m]], x[lanes[m]]) = telling[m];
    d[11] = 0.0f;
    GuardedBuffer divisors(sizeof(float) * n, 0);
    GuardedBuffer inOut(sizeof(float) * n, 0);
    divisors.assign(d);
    inOut.assign(x);
    ASSERT_EQ(set().divideSqrt.divide(divisors.as<float>(), inOut.as<float>(), n), kernelWarnDivideByZero);
    for (std::size_t k = 8; k < 16; ++k)
    {
        if (k == 11)
            continue;
        EXPECT_EQ(floatBits(inOut.get<float>(k)), floatBits(x[k] / d[k])) << "element " << k;
    }
    EXPECT_EQ(floatBits(inOut.get<float>(11)), 0xFF800000u);
    if (telling.empty())
        GTEST_SKIP() << "with this processor's estimates no candidate's estimated quotient differs from the IEEE "
                        "one: the lane-by-lane path is not shown";
}

// Divisors the estimate cannot serve (subnormal, infinite, quotients beyond
// the range; above 2^126 where the processor flushes the estimate's tiny
// result to zero) get the IEEE quotient and no warning, in a group of the
// head, a step of the body and the tail's pair and single, also beside a NaN
// divisor. Every lane follows the unit model on this processor's estimates.
TEST_P(DivideSse, LanesTheEstimateCannotServeGetTheIeeeQuotient)
{
    struct Row
    {
        float dividend;
        float divisor;
    };
    const Row rows[] = {{1.0e-30f, 1.0e-39f}, {1.0f, kInfinity}, {1.0e30f, 1.0e-10f}, {1.0e38f, 3.0e38f}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Row& row : rows)
    {
        bool served = true;
        estimatedQuotient(row.dividend, row.divisor, served);
        for (bool besideNan : {false, true})
        {
            // 4 bytes past a 16-byte boundary: head groups of 1 and 2, two
            // steps, a four, a pair and a single.
            const int n = 26;
            const std::size_t at[] = {0, 2, 9, 20, 24, 25};
            std::vector<float> d(n, 1.5f);
            std::vector<float> x(n, 2.0f);
            for (std::size_t k : at)
            {
                d[k] = row.divisor;
                x[k] = row.dividend;
            }
            if (besideNan)
            {
                for (std::size_t k : {1u, 8u, 21u})
                    d[k] = nan;
            }
            const std::string where =
                std::to_string(row.dividend) + " / " + std::to_string(row.divisor) + (besideNan ? " beside a NaN" : "");
            GuardedBuffer divisors(sizeof(float) * n, 4);
            GuardedBuffer inOut(sizeof(float) * n, 4);
            divisors.assign(d);
            inOut.assign(x);
            bool zeroDivisor = false;
            const std::vector<float> expected =
                divideModel(d, x, address(divisors), address(inOut), address(inOut), zeroDivisor);
            ASSERT_EQ(set().divideSqrt.divide(divisors.as<float>(), inOut.as<float>(), n), kernelOk) << where;
            EXPECT_TRUE(sameBits(inOut.values<float>(), expected)) << where;
            if (!served)
            {
                for (std::size_t k : at)
                    EXPECT_EQ(floatBits(inOut.get<float>(k)), floatBits(row.dividend / row.divisor))
                        << where << " at " << k;
            }
            if (besideNan)
            {
                EXPECT_TRUE(std::isnan(inOut.get<float>(8)));
            }
        }
    }
}

// ---- Square-root model ----

float exactRoot(float x)
{
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
}

// One Newton step on the estimate; `special` when t * -0.5 is infinite or
// NaN.
float estimatedRoot(float x, bool& special)
{
    const float r = reciprocalSqrtEstimate(x);
    const float t = x * r;
    const float halfT = t * -0.5f;
    special = special || (floatBits(halfT) & 0x7F800000u) == 0x7F800000u;
    return (r * t - 3.0f) * halfT;
}

// Exact roots while the destination address has bit 2 or 3 set, steps of
// sixteen by the estimate unless one is special, an exact tail.
std::vector<float> sqrtModel(const std::vector<float>& x, std::uintptr_t dstAt, bool& negative)
{
    const std::size_t n = x.size();
    std::vector<float> roots(n);
    for (float v : x)
        negative = negative || v < 0.0f;
    std::size_t i = 0;
    for (; i < n && ((dstAt + 4 * i) & 12) != 0; ++i)
        roots[i] = exactRoot(x[i]);
    for (; n - i >= 16; i += 16)
    {
        bool special = false;
        for (std::size_t k = i; k < i + 16; ++k)
            roots[k] = estimatedRoot(x[k], special);
        if (special)
        {
            for (std::size_t k = i; k < i + 16; ++k)
                roots[k] = exactRoot(x[k]);
        }
    }
    for (; i < n; ++i)
        roots[i] = exactRoot(x[i]);
    return roots;
}

std::vector<float> sqrtInputs(std::mt19937& rng, int n, bool special)
{
    const float specials[] = {0.0f, -0.0f, -1.0f, kInfinity, std::numeric_limits<float>::quiet_NaN(), 1.0e-40f};
    std::uniform_real_distribution<float> exponent(-100.0f, 100.0f);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<float> values(static_cast<std::size_t>(n));
    for (float& v : values)
    {
        const int p = pick(rng);
        v = special && p < 6 ? specials[p] : std::exp2(exponent(rng));
    }
    return values;
}

TEST_P(SqrtSse, FollowsThePathModelBitForBitAtEveryOffset)
{
    const SseSharedFamily& shared = set().sseShared;
    std::mt19937 rng(5);
    for (int n = 1; n <= kLongestModelled; ++n)
    {
        for (bool special : {false, true})
        {
            const std::vector<float> x = sqrtInputs(rng, n, special);
            for (std::size_t offset = 0; offset < 32; ++offset)
            {
                const std::string where = "length " + std::to_string(n) + ", offset " + std::to_string(offset);
                GuardedBuffer inOut(sizeof(float) * x.size(), offset);
                inOut.assign(x);
                bool negative = false;
                const std::vector<float> inPlaceExpected = sqrtModel(x, address(inOut), negative);
                const KernelStatus status = negative ? kernelWarnNegativeSqrt : kernelOk;
                ASSERT_EQ(set().divideSqrt.applySqrt(inOut.as<float>(), n), status) << where;
                ASSERT_TRUE(sameBits(inOut.values<float>(), inPlaceExpected)) << where << ", in place";
                ASSERT_TRUE(inOut.guardsIntact()) << where;

                // Out of place: the destination's alignment picks the path,
                // the source's only the loads.
                GuardedBuffer src(sizeof(float) * x.size(), (offset * 3) % 32);
                GuardedBuffer dst(sizeof(float) * x.size(), (offset * 5) % 32);
                src.assign(x);
                EXPECT_EQ(shared.applySqrtLoop(src.as<float>(), dst.as<float>(), n) != 0, negative) << where;
                ASSERT_TRUE(sameBits(dst.values<float>(), sqrtModel(x, address(dst), negative)))
                    << where << ", out of place";
                ASSERT_TRUE(sameBits(src.values<float>(), x)) << where << ", source unchanged";
                ASSERT_TRUE(dst.guardsIntact()) << where;
            }
        }
    }
}

TEST_P(SqrtSse, NegativeZeroAndNanInputs)
{
    GuardedBuffer inOut(sizeof(float) * 4, 0);
    inOut.assign(std::vector<float>{4.0f, -1.0f, -0.0f, floatFromBits(0x7FC00000u)});
    ASSERT_EQ(set().divideSqrt.applySqrt(inOut.as<float>(), 4), kernelWarnNegativeSqrt);
    const std::vector<std::uint32_t> expected = {floatBits(2.0f), kNegativeRootBits, 0x80000000u, 0x7FC00000u};
    EXPECT_EQ(inOut.values<std::uint32_t>(), expected);
}

// Sixteen normal values from a 16-byte boundary take the estimate; the same
// values in the tail of a longer array the exact root. Value 0 is the first
// of a small candidate set whose estimated root differs from the exact one
// with this processor's estimates, so that the path shows.
TEST_P(SqrtSse, AStepTakesTheEstimateAndTheTailIsExact)
{
    std::vector<float> values(16);
    for (std::size_t k = 0; k < values.size(); ++k)
        values[k] = 1.0f + 0.731f * static_cast<float>(k * k);
    bool shows = false;
    for (int c = 0; c < 256 && !shows; ++c)
    {
        const float candidate = 1.0f + 0.731f * static_cast<float>(c * c);
        bool special = false;
        shows = floatBits(estimatedRoot(candidate, special)) != floatBits(exactRoot(candidate));
        if (shows)
            values[0] = candidate;
    }
    std::vector<float> x = values;
    x.insert(x.end(), values.begin(), values.end() - 1); // 31: one step, a tail of 15
    GuardedBuffer inOut(sizeof(float) * x.size(), 16);
    inOut.assign(x);
    ASSERT_EQ(set().divideSqrt.applySqrt(inOut.as<float>(), static_cast<int>(x.size())), kernelOk);
    for (std::size_t k = 0; k < 16; ++k)
    {
        bool special = false;
        EXPECT_EQ(floatBits(inOut.get<float>(k)), floatBits(estimatedRoot(values[k], special))) << "element " << k;
    }
    for (std::size_t k = 16; k < x.size(); ++k)
        EXPECT_EQ(floatBits(inOut.get<float>(k)), floatBits(exactRoot(x[k]))) << "element " << k;
    if (!shows)
        GTEST_SKIP() << "with this processor's estimates no candidate's estimated root differs from the exact one: "
                        "the path the step takes is not shown";
}

// MXCSR after the call, from its value on entry and the flags the call's
// arithmetic raises: with an exception unmasked, the call runs with all
// masked and the flags but precision cleared; on exit, unless only the
// precision flag changed, the masks, rounding and the invalid and
// divide-by-zero flags are the entry's and the others as accumulated.
unsigned mxcsrAfterSqrt(unsigned entry, unsigned raised)
{
    unsigned now = (entry & 0x1F80u) != 0x1F80u ? (entry | 0x1F80u) & 0xFFE0u : entry;
    now |= raised;
    return ((now ^ entry) & ~0x20u) != 0 ? (entry & 0xFFC5u) | (now & 0x3Au) : now;
}

TEST_P(SqrtSse, MxcsrFollowsTheEntryAndExitRules)
{
    // sqrt(2) is inexact and -1 invalid; 8 bytes past a boundary, so both
    // go through the exact head, then a step and a tail.
    std::vector<float> x(40, 9.0f);
    x[0] = 2.0f;
    x[1] = -1.0f;
    const unsigned entries[] = {
        kDefaultMxcsr,                                // all masked, no flag
        kDefaultMxcsr | 0x3Fu,                        // all masked, every flag
        kDefaultMxcsr | 0x20u,                        // precision alone already set
        (kDefaultMxcsr & ~0x0080u) | 0x1Eu,           // invalid unmasked, other flags set
        (kDefaultMxcsr & ~0x1F80u) | 0x6000u | 0x05u, // all unmasked, towards zero, invalid and zero flags
        (kDefaultMxcsr & ~0x0200u) | 0x8040u,         // divide-by-zero unmasked, flush to zero, denormals are zero
    };
    for (unsigned entry : entries)
    {
        GuardedBuffer inOut(sizeof(float) * x.size(), 8);
        inOut.assign(x);
        setMxcsr(entry);
        const KernelStatus status = set().divideSqrt.applySqrt(inOut.as<float>(), static_cast<int>(x.size()));
        const unsigned after = mxcsr();
        setMxcsr(kDefaultMxcsr);
        EXPECT_EQ(status, kernelWarnNegativeSqrt) << std::hex << entry;
        EXPECT_EQ(after, mxcsrAfterSqrt(entry, 0x21u)) << "entry " << std::hex << entry;
        EXPECT_EQ(floatBits(inOut.get<float>(1)), kNegativeRootBits);
        EXPECT_EQ(inOut.get<float>(39), 3.0f);
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(DivideSse, sseShared.divideLoop);
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(SqrtSse, sseShared.applySqrtLoop);
} // namespace
} // namespace sseDivideSqrtTest
