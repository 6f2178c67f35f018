// Complex phases: bit for bit against a model of the arithmetic built on
// this processor's reciprocal estimates, the fixed values of the special
// inputs, close to atan2 and to the portable operation, in place, the split
// twin, and the MXCSR flags.

#include "dsp/vectorops/GenericVectorOps.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/Sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace phaseKernelsTest
{
namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kMinNormal = std::numeric_limits<float>::min();
const float kPi = floatFromBits(0x40490FDBu);
const float kHalfPi = floatFromBits(0x3FC90FDBu);
const float kQuarterPi = floatFromBits(0x3F490FDBu);
const float kThreeQuarterPi = floatFromBits(0x4016CBE4u);
const float kDivisionFloor = floatFromBits(0x7B4097CEu); // 1e36

// The bound on the angle's error, in radians.
constexpr double kBound = 6.0e-7;

constexpr unsigned kInvalidFlag = 0x01;
constexpr unsigned kUnderflowFlag = 0x10;

// Every set's phases: the arithmetic, built on the processor's reciprocal
// estimate, which decides the last bits (every set has the same steps), the
// fixed values of the special inputs, the bound on the error, in place
// against out of place and the split twin, and the MXCSR flags.
class Phase : public KernelSetTest
{
};

using PhaseEntry = KernelStatus (*)(const float* pSrcComplex, float* pDst, int iNumComplex);

float withSignOf(float value, float y)
{
    return floatFromBits(floatBits(value) | (floatBits(y) & 0x80000000u));
}

float absolute(float x)
{
    return floatFromBits(floatBits(x) & 0x7FFFFFFFu);
}

bool isSpecial(float x, float y)
{
    return x == 0.0f || !std::isfinite(x) || !std::isfinite(y);
}

// The fixed angles, case by case.
float specialAngle(float x, float y)
{
    if (std::isnan(x))
        return absolute(x);
    if (std::isnan(y))
        return absolute(y);
    if (x == 0.0f)
        return y == 0.0f ? 0.0f : withSignOf(kHalfPi, y);
    if (x == -kInf)
        return withSignOf(std::isinf(y) ? kThreeQuarterPi : kPi, y);
    if (x == kInf)
        return std::isinf(y) ? withSignOf(kQuarterPi, y) : 0.0f;
    return withSignOf(kHalfPi, y);
}

// r * (2 - d * r), r the reciprocal estimate of d.
float refinedReciprocal(float d)
{
    const float r = reciprocalEstimate(d);
    return r * (2.0f - d * r);
}

// One ordinary value; divides tells whether its group divides.
float ordinaryAngle(float x, float y, bool divides)
{
    const float ax = absolute(x);
    const float ay = absolute(y);
    const float t = divides ? ay / ax : refinedReciprocal(ax) * ay;
    const bool withinOne = t <= 1.0f;
    const float u = withinOne ? t : t == kInf ? 0.0f : refinedReciprocal(t);
    const float z = u * u;
    const float p =
        ((floatFromBits(0x3C0C443Bu) * z + floatFromBits(0x3E8F9E4Bu)) * z + floatFromBits(0x3F8F63D4u)) * z + 1.0f;
    const float q =
        ((floatFromBits(0x3D48C6ABu) * z + floatFromBits(0x3F10A5DFu)) * z + floatFromBits(0x3FBA0E7Du)) * z + 1.0f;
    float a = (u * p) * refinedReciprocal(q);
    if (!withinOne)
        a = kHalfPi - a;
    return withSignOf(x < 0.0f ? kPi - a : a, y);
}

// A group divides when a real part is 1e36 or more, NaN, or subnormal.
bool groupDivides(const float* xs, int count)
{
    for (int k = 0; k < count; ++k)
    {
        const float ax = absolute(xs[k]);
        if (!(ax < kDivisionFloor) || (ax != 0.0f && ax < kMinNormal))
            return true;
    }
    return false;
}

// The kernel's results for n values, in groups of four from the first.
std::vector<float> phaseModel(const std::vector<float>& re, const std::vector<float>& im)
{
    const int n = static_cast<int>(re.size());
    std::vector<float> out(re.size());
    for (int g = 0; g < n; g += 4)
    {
        const int size = std::min(4, n - g);
        const bool divides = groupDivides(re.data() + g, size);
        for (int k = g; k < g + size; ++k)
            out[k] = isSpecial(re[k], im[k]) ? specialAngle(re[k], im[k]) : ordinaryAngle(re[k], im[k], divides);
    }
    return out;
}

std::vector<float> interleave(const std::vector<float>& re, const std::vector<float>& im)
{
    std::vector<float> pairs;
    for (std::size_t k = 0; k < re.size(); ++k)
    {
        pairs.push_back(re[k]);
        pairs.push_back(im[k]);
    }
    return pairs;
}

// The phases through the interleaved kernel, out of place, guarded.
std::vector<float> phasesOf(PhaseEntry computePhase, const std::vector<float>& re, const std::vector<float>& im)
{
    const int n = static_cast<int>(re.size());
    GuardedBuffer dst(sizeof(float) * re.size(), 4);
    EXPECT_EQ(computePhase(interleave(re, im).data(), dst.as<float>(), n), kernelOk);
    EXPECT_TRUE(dst.guardsIntact());
    return dst.values<float>();
}

::testing::AssertionResult sameBits(float expected, float actual)
{
    if (floatBits(expected) == floatBits(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << " (0x" << std::hex << floatBits(expected)
                                         << "), got " << actual << " (0x" << floatBits(actual) << ")";
}

struct EdgeCase
{
    float x;
    float y;
    float angle;
};

// Each case alone (the padded tail), among ordinary values in the vector
// body, and all of them in one array; the other values follow the model.
TEST_P(Phase, EdgeCasesGiveTheirFixedValues)
{
    const float nanWithSign = floatFromBits(0xFFC01234u);
    const EdgeCase cases[] = {
        {-1.0f, -0.0f, -kPi},
        {-1.0f, 0.0f, kPi},
        {2.0f, -0.0f, -0.0f},
        {0.0f, 5.0f, kHalfPi},
        {0.0f, -5.0f, -kHalfPi},
        {-0.0f, 5.0f, kHalfPi},
        {0.0f, 0.0f, 0.0f},
        {-0.0f, -0.0f, 0.0f},
        {0.0f, -0.0f, 0.0f},
        {0.0f, -kInf, -kHalfPi},
        {-kInf, 3.0f, kPi},
        {-kInf, -3.0f, -kPi},
        {-kInf, -kInf, -kThreeQuarterPi},
        {-kInf, kInf, kThreeQuarterPi},
        {kInf, -3.0f, 0.0f},
        {kInf, kInf, kQuarterPi},
        {kInf, -kInf, -kQuarterPi},
        {5.0f, -kInf, -kHalfPi},
        {-5.0f, kInf, kHalfPi},
        {nanWithSign, 1.0f, absolute(nanWithSign)},
        {nanWithSign, kNan, absolute(nanWithSign)},
        {0.0f, nanWithSign, absolute(nanWithSign)},
        {-kInf, nanWithSign, absolute(nanWithSign)},
        {3.0f, nanWithSign, absolute(nanWithSign)},
    };
    std::vector<float> allRe;
    std::vector<float> allIm;
    for (const EdgeCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_TRUE(sameBits(c.angle, phasesOf(set().complex.computePhase, {c.x}, {c.y})[0]));

        std::vector<float> re(16);
        std::vector<float> im(16);
        for (int k = 0; k < 16; ++k)
        {
            re[k] = 0.3f * static_cast<float>(k) - 2.1f;
            im[k] = 1.7f - 0.45f * static_cast<float>(k);
        }
        re[5] = c.x;
        im[5] = c.y;
        const std::vector<float> got = phasesOf(set().complex.computePhase, re, im);
        const std::vector<float> expected = phaseModel(re, im);
        EXPECT_TRUE(sameBits(c.angle, got[5]));
        for (int k = 0; k < 16; ++k)
            EXPECT_TRUE(sameBits(expected[k], got[k])) << "value " << k;
        allRe.push_back(c.x);
        allIm.push_back(c.y);
    }
    const std::vector<float> got = phasesOf(set().complex.computePhase, allRe, allIm);
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_TRUE(sameBits(cases[k].angle, got[k])) << "value " << k << " of all";

    // The two diagonals, within the bound.
    const std::vector<float> diagonals =
        phasesOf(set().complex.computePhase, {1.0f, -1.0f, 1.0f, -1.0f}, {1.0f, 1.0f, -1.0f, -1.0f});
    const double quarter = std::atan2(1.0, 1.0);
    EXPECT_NEAR(diagonals[0], quarter, kBound);
    EXPECT_NEAR(diagonals[1], 3.0 * quarter, kBound);
    EXPECT_NEAR(diagonals[2], -quarter, kBound);
    EXPECT_NEAR(diagonals[3], -3.0 * quarter, kBound);
}

// A zero real part is special whatever else its group holds.
TEST_P(Phase, ZeroRealPartBesideAnInfiniteOneStaysSpecial)
{
    const std::vector<float> got =
        phasesOf(set().complex.computePhase, {0.0f, kInf, 1.0f, -2.0f}, {2.0f, 1.0f, 0.5f, 3.0f});
    EXPECT_TRUE(sameBits(kHalfPi, got[0]));
    EXPECT_TRUE(sameBits(0.0f, got[1]));
    // The infinite real part makes the group divide.
    EXPECT_TRUE(sameBits(ordinaryAngle(1.0f, 0.5f, true), got[2]));
    EXPECT_TRUE(sameBits(ordinaryAngle(-2.0f, 3.0f, true), got[3]));
}

// A real part of 1e36 switches its group of four (and only it) to true
// division; the results stay within the bound of the reciprocal path's.
// Whether the division and the reciprocal path give a pair's angle different
// bits depends on the processor's estimates: pairs that show it on this one,
// from a small candidate set, at most `wanted`.
std::vector<std::pair<float, float>> pairsThatTellThePathsApart(std::size_t wanted)
{
    std::vector<std::pair<float, float>> found;
    for (int k = 0; k < 256 && found.size() < wanted; ++k)
    {
        const float x = 1.3f + 0.77f * static_cast<float>(k);
        const float y = 2.9f - 0.61f * static_cast<float>(k);
        if (floatBits(ordinaryAngle(x, y, true)) != floatBits(ordinaryAngle(x, y, false)))
            found.emplace_back(x, y);
    }
    return found;
}

TEST_P(Phase, LargeRealPartSwitchesItsGroupToDivision)
{
    std::vector<float> re(12);
    std::vector<float> im(12);
    for (int k = 0; k < 12; ++k)
    {
        re[k] = 1.3f + 0.77f * static_cast<float>(k);
        im[k] = 2.9f - 0.61f * static_cast<float>(k);
    }
    // The dividing group's other members, where this processor can show the
    // path they take.
    const std::vector<std::pair<float, float>> telling = pairsThatTellThePathsApart(3);
    const int members[] = {4, 5, 7};
    for (std::size_t m = 0; m < telling.size(); ++m)
        std::tie(re[members[m]], im[members[m]]) = telling[m];
    re[6] = kDivisionFloor;
    im[6] = 3.0e35f;
    const std::vector<float> got = phasesOf(set().complex.computePhase, re, im);
    for (int k = 0; k < 12; ++k)
    {
        const bool divides = k >= 4 && k < 8;
        EXPECT_TRUE(sameBits(ordinaryAngle(re[k], im[k], divides), got[k])) << "value " << k;
        EXPECT_NEAR(got[k], ordinaryAngle(re[k], im[k], false), kBound) << "value " << k;
        EXPECT_NEAR(got[k], std::atan2(static_cast<double>(im[k]), re[k]), kBound) << "value " << k;
    }

    // Just below the floor the group keeps the reciprocal path.
    re[6] = std::nextafter(kDivisionFloor, 0.0f);
    const std::vector<float> below = phasesOf(set().complex.computePhase, re, im);
    EXPECT_TRUE(sameBits(ordinaryAngle(re[6], im[6], false), below[6]));
    if (telling.empty())
        GTEST_SKIP() << "no candidate pair gets different bits from the division and the reciprocal path with this "
                        "processor's estimates: the group's path is not shown";
}

// Subnormal real parts and ratios beyond the float range: the angle is
// pi/2 with y's sign (pi - pi/2 for a negative real part).
TEST_P(Phase, SubnormalRealPartsAndOverflowingRatiosGiveHalfPi)
{
    const float subnormal = std::numeric_limits<float>::denorm_min() * 1000.0f;
    const std::vector<float> re = {subnormal, -subnormal, 1.0e-30f, -1.0e-30f, 1.0f, 3.0e-39f, 1.0e-30f, -1.0e-40f};
    const std::vector<float> im = {1.0f, -2.0f, 1.0e30f, 3.0e38f, 2.0f, 0.0f, -1.0e-9f, -1.0e-40f};
    const std::vector<float> got = phasesOf(set().complex.computePhase, re, im);
    EXPECT_TRUE(sameBits(kHalfPi, got[0]));
    EXPECT_TRUE(sameBits(-kHalfPi, got[1]));
    EXPECT_TRUE(sameBits(kHalfPi, got[2]));
    EXPECT_TRUE(sameBits(kHalfPi, got[3]));
    // Ordinary values of a dividing group, and finite ratios of subnormals.
    EXPECT_TRUE(sameBits(ordinaryAngle(1.0f, 2.0f, true), got[4]));
    EXPECT_TRUE(sameBits(0.0f, got[5]));
    EXPECT_NEAR(got[6], std::atan2(-1.0e-9, 1.0e-30), kBound);
    EXPECT_NEAR(got[7], std::atan2(-1.0e-40, -1.0e-40), kBound);
    const std::vector<float> expected = phaseModel(re, im);
    for (std::size_t k = 0; k < re.size(); ++k)
        EXPECT_TRUE(sameBits(expected[k], got[k])) << "value " << k;
}

// Pairs of random signs over a wide range of magnitude ratios.
void randomValues(int n, std::vector<float>& re, std::vector<float>& im, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> exponent(-30.0f, 30.0f);
    re.resize(static_cast<std::size_t>(n));
    im.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        re[k] = std::exp2(exponent(rng)) * (rng() % 2 == 0 ? 1.0f : -1.0f);
        im[k] = std::exp2(exponent(rng)) * (rng() % 2 == 0 ? 1.0f : -1.0f);
        if (k % 5 == 0)
            im[k] = re[k] * std::uniform_real_distribution<float>(-2.0f, 2.0f)(rng);
    }
}

TEST_P(Phase, RandomPairsAreWithinTheBoundOfAtan2AndThePortableOperation)
{
    const ComplexFamily& ops = set().complex;
    const int n = 200001;
    std::vector<float> re;
    std::vector<float> im;
    randomValues(n, re, im, 143);
    const std::vector<float> pairs = interleave(re, im);
    std::vector<float> got(static_cast<std::size_t>(n));
    ASSERT_EQ(ops.computePhase(pairs.data(), got.data(), n), kernelOk);
    std::vector<float> portable(static_cast<std::size_t>(n));
    genericOps::computePhase(portable.data(), pairs.data(), n);
    double worst = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const double exact = std::atan2(static_cast<double>(im[k]), static_cast<double>(re[k]));
        worst = std::max(worst, std::fabs(got[k] - exact));
        ASSERT_NEAR(got[k], exact, kBound) << "(" << re[k] << ", " << im[k] << ")";
        // The portable operation's first element is the packed spectrum's.
        if (k > 0)
        {
            ASSERT_NEAR(got[k], portable[k], kBound + 2.4e-7) << "(" << re[k] << ", " << im[k] << ")";
        }
    }
    RecordProperty("worstError", (::testing::Message() << worst).GetString());
}

// Over the sweep's lengths and offsets, bit for bit against the model;
// inputs with special values one in ten.
TEST_P(Phase, FollowsTheModelBitForBitAtEveryOffset)
{
    SweepOptions options;
    options.input = [](std::mt19937& rng, int, std::size_t) {
        const float specials[] = {0.0f, -0.0f, kInf, -kInf, kNan, 2.0e36f, 1.0e-40f};
        std::uniform_int_distribution<int> pick(0, 69);
        const int p = pick(rng);
        if (p < 7)
            return specials[p];
        return std::exp2(std::uniform_real_distribution<float>(-20.0f, 20.0f)(rng)) * (p % 2 == 0 ? 1.0f : -1.0f);
    };
    const auto oracle = [](SweepValues& v, int n, int pairsArray, int outArray) {
        std::vector<float> re(static_cast<std::size_t>(n));
        std::vector<float> im(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
        {
            re[k] = v[pairsArray][2 * k];
            im[k] = v[pairsArray][2 * k + 1];
        }
        v[outArray] = phaseModel(re, im);
    };
    sweepAgainstOracle(
        {{ArrayRole::output}, {ArrayRole::input, 2}},
        [this](float* const* a, int n) {
            EXPECT_EQ(set().complex.computePhase(a[1], a[0], n), n > 0 ? kernelOk : kernelBadLength);
        },
        [&](SweepValues& v, int n) { oracle(v, n, 1, 0); }, options);

    // The split twin, from three arrays at their own offsets.
    sweepAgainstOracle(
        {{ArrayRole::output}, {ArrayRole::input}, {ArrayRole::input}},
        [this](float* const* a, int n) {
            if (n > 0)
                set().complex.phaseSplitFloat(a[1], a[2], a[0], n);
        },
        [](SweepValues& v, int n) {
            std::vector<float> re(v[1].begin(), v[1].begin() + n);
            std::vector<float> im(v[2].begin(), v[2].begin() + n);
            v[0] = phaseModel(re, im);
        },
        options);
}

// In place (the destination at the source's first float) gives the bits of
// out of place and of the split twin, with the page right after the pairs
// and the rest of the array unchanged.
TEST_P(Phase, InPlaceEqualsOutOfPlaceAndTheSplitTwin)
{
    const ComplexFamily& ops = set().complex;
    for (int n : {1, 2, 3, 5, 7, 8, 9, 2048})
    {
        std::vector<float> re;
        std::vector<float> im;
        randomValues(n, re, im, 7u + static_cast<unsigned>(n));
        re[0] = 0.0f; // a special lane in the first group
        const std::vector<float> pairs = interleave(re, im);
        const std::vector<float> expected = phasesOf(ops.computePhase, re, im);
        std::vector<float> split(re.size());
        ops.phaseSplitFloat(re.data(), im.data(), split.data(), n);
        for (int k = 0; k < n; ++k)
            ASSERT_TRUE(sameBits(expected[k], split[k])) << "split, value " << k;
        for (std::size_t offset : {0u, 4u, 12u, 20u})
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << ", offset " << offset);
            GuardedBuffer both(sizeof(float) * pairs.size(), offset);
            both.assign(pairs);
            ASSERT_EQ(ops.computePhase(both.as<float>(), both.as<float>(), n), kernelOk);
            const std::vector<float> got = both.values<float>();
            for (int k = 0; k < n; ++k)
                ASSERT_TRUE(sameBits(expected[k], got[k])) << "value " << k;
            for (std::size_t j = static_cast<std::size_t>(n); j < pairs.size(); ++j)
                ASSERT_EQ(floatBits(got[j]), floatBits(pairs[j])) << "float " << j;
            ASSERT_TRUE(both.guardsIntact());
        }
    }
}

// The invalid and underflow flags are clear after a call, also when they
// were raised before it; the other flags and the control bits stay.
TEST_P(Phase, ClearsTheInvalidAndUnderflowFlagsOnly)
{
    const ComplexFamily& ops = set().complex;
    // Infinite and zero parts raise invalid, tiny ratios underflow.
    const std::vector<float> re = {kInf, 0.0f, 1.0f, 3.0f, -kInf, 1.0e20f, 2.0f};
    const std::vector<float> im = {kInf, 0.0f, 1.0e-30f, 2.0f, 1.0f, 1.0e-20f, kNan};
    const std::vector<float> pairs = interleave(re, im);
    std::vector<float> got(re.size());
    const unsigned otherFlags = 0x3Fu & ~(kInvalidFlag | kUnderflowFlag);
    // Round down and flush-to-zero, with the other flags raised.
    const unsigned control = kDefaultMxcsr | 0x2000u | 0x8000u;
    for (unsigned entry : {kDefaultMxcsr, kDefaultMxcsr | 0x3Fu, control | otherFlags})
    {
        SCOPED_TRACE(::testing::Message() << "MXCSR on entry 0x" << std::hex << entry);
        setMxcsr(entry);
        const KernelStatus status = ops.computePhase(pairs.data(), got.data(), static_cast<int>(re.size()));
        const unsigned after = mxcsr();
        setMxcsr(kDefaultMxcsr);
        EXPECT_EQ(status, kernelOk);
        EXPECT_EQ(after & (kInvalidFlag | kUnderflowFlag), 0u);
        EXPECT_EQ(after & ~0x3Fu, entry & ~0x3Fu);
        EXPECT_EQ(after & entry & otherFlags, entry & otherFlags);

        setMxcsr(entry);
        ops.phaseSplitFloat(re.data(), im.data(), got.data(), static_cast<int>(re.size()));
        const unsigned afterSplit = mxcsr();
        setMxcsr(kDefaultMxcsr);
        EXPECT_EQ(afterSplit & (kInvalidFlag | kUnderflowFlag), 0u);
        EXPECT_EQ(afterSplit & ~0x3Fu, entry & ~0x3Fu);
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Phase, complex.computePhase);
} // namespace
} // namespace phaseKernelsTest
