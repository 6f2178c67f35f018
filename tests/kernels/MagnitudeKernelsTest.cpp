// Complex magnitudes: bit for bit against a model of the paths built on
// this processor's reciprocal-square-root estimate, at every destination
// alignment, in place and out of place; close to the exact magnitude and to
// the portable operation; and the inputs that pick the exact path.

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
#include <vector>

namespace magnitudeKernelsTest
{
namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kMinNormal = std::numeric_limits<float>::min(); // 2^-126

// Every set's magnitudes: the paths, which of the estimate and the exact
// root a pair takes deciding the last bits (every set has the same steps),
// the special values, and the bound on the error.
class Magnitude : public KernelSetTest
{
};

using MagnitudeEntry = KernelStatus (*)(const float* pSrcComplex, float* pDst, int iNumComplex);

float squareSum(float re, float im)
{
    return re * re + im * im;
}

// (t * -0.5) * (t * r - 3) with r the estimate of 1 / sqrt(m), t = m * r.
float estimateRoot(float m)
{
    const float r = reciprocalSqrtEstimate(m);
    const float t = m * r;
    return (t * -0.5f) * (t * r - 3.0f);
}

// The kernel's results for n pairs written from the address dst: one pair
// at a time while dst has bit 2 or 3 set, by the estimate from 2^-126 up to
// the finite top, else exactly; then groups of up to eight, each by the
// estimate when every sum is above 2^-126 and finite, else all exactly.
std::vector<float> magnitudeModel(const std::vector<float>& pairs, int n, std::uintptr_t dst)
{
    std::vector<float> out(static_cast<std::size_t>(n));
    int i = 0;
    for (; i < n && ((dst + 4u * static_cast<unsigned>(i)) & 12u) != 0; ++i)
    {
        const float m = squareSum(pairs[2 * i], pairs[2 * i + 1]);
        out[i] = m >= kMinNormal && m < kInf ? estimateRoot(m) : std::sqrt(m);
    }
    while (i < n)
    {
        const int size = std::min(8, n - i);
        bool ordinary = true;
        for (int k = i; k < i + size; ++k)
        {
            const float m = squareSum(pairs[2 * k], pairs[2 * k + 1]);
            ordinary = ordinary && m > kMinNormal && m < kInf;
        }
        for (int k = i; k < i + size; ++k)
        {
            const float m = squareSum(pairs[2 * k], pairs[2 * k + 1]);
            out[k] = ordinary ? estimateRoot(m) : std::sqrt(m);
        }
        i += size;
    }
    return out;
}

::testing::AssertionResult sameResult(float expected, float actual)
{
    if (floatBits(expected) == floatBits(actual) || (std::isnan(expected) && std::isnan(actual)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << " (0x" << std::hex << floatBits(expected)
                                         << "), got " << actual << " (0x" << floatBits(actual) << ")";
}

// Pairs of random sign and magnitude, one in twelve replaced by one whose
// sum picks the exact path or sits on its edge.
std::vector<float> mixedPairs(int n, std::mt19937& rng)
{
    const float specials[][2] = {
        {0.0f, -0.0f},          // sum 0
        {0x1p-63f, 0.0f},       // sum exactly 2^-126
        {3.0e-20f, 1.0e-20f},   // sum subnormal
        {kNan, 1.0f},           // NaN
        {2.0e19f, 0.0f},        // sum overflows to +inf
        {-kInf, 3.0f},          // +inf
        {0x1.000002p-63f, 0.0f} // just above 2^-126
    };
    std::uniform_real_distribution<float> exponent(-20.0f, 20.0f);
    std::uniform_int_distribution<int> pick(0, 11 * 7 + 6);
    std::vector<float> pairs(2 * static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        const int p = pick(rng);
        if (p < 7)
        {
            pairs[2 * k] = specials[p][0];
            pairs[2 * k + 1] = specials[p][1];
            continue;
        }
        for (int j = 0; j < 2; ++j)
            pairs[2 * k + j] = std::exp2(exponent(rng)) * (rng() % 2 == 0 ? 1.0f : -1.0f);
    }
    return pairs;
}

// Every count 1..17 and 100 from every destination offset within 32 bytes,
// with the page after and before the arrays, out of place and in place
// (where the other half of the array must stay as it was).
TEST_P(Magnitude, FollowsThePathModelBitForBitAtEveryOffset)
{
    std::mt19937 rng(41);
    std::vector<int> counts;
    for (int n = 1; n <= 17; ++n)
        counts.push_back(n);
    counts.push_back(100);
    for (int n : counts)
    {
        const std::vector<float> pairs = mixedPairs(n, rng);
        const std::size_t pairBytes = 2 * sizeof(float) * static_cast<std::size_t>(n);
        forEachSweepPoint({n}, [&](const SweepPoint& point) {
            SCOPED_TRACE(describe(point));
            {
                GuardedBuffer src(pairBytes, (point.offset * 7 + 3) % kSweepOffsets, point.side);
                GuardedBuffer dst(sizeof(float) * static_cast<std::size_t>(n), point.offset, point.side);
                src.assign(pairs);
                dst.fill(0xA5);
                ASSERT_EQ(set().complex.computeMagnitude(src.as<float>(), dst.as<float>(), n), kernelOk);
                const std::vector<float> expected =
                    magnitudeModel(pairs, n, reinterpret_cast<std::uintptr_t>(dst.data()));
                for (int k = 0; k < n; ++k)
                    ASSERT_TRUE(sameResult(expected[k], dst.get<float>(k))) << "out of place, pair " << k;
                for (std::size_t j = 0; j < pairs.size(); ++j)
                    ASSERT_EQ(floatBits(src.get<float>(j)), floatBits(pairs[j])) << "source float " << j;
                ASSERT_TRUE(src.guardsIntact());
                ASSERT_TRUE(dst.guardsIntact());
            }
            {
                GuardedBuffer both(pairBytes, point.offset, point.side);
                both.assign(pairs);
                ASSERT_EQ(set().complex.computeMagnitude(both.as<float>(), both.as<float>(), n), kernelOk);
                const std::vector<float> expected =
                    magnitudeModel(pairs, n, reinterpret_cast<std::uintptr_t>(both.data()));
                for (int k = 0; k < n; ++k)
                    ASSERT_TRUE(sameResult(expected[k], both.get<float>(k))) << "in place, pair " << k;
                for (std::size_t j = static_cast<std::size_t>(n); j < pairs.size(); ++j)
                    ASSERT_EQ(floatBits(both.get<float>(j)), floatBits(pairs[j])) << "in place, float " << j;
                ASSERT_TRUE(both.guardsIntact());
            }
        });
    }
}

// The magnitudes of `pairs` written to a destination `offset` bytes past a
// 32-byte boundary.
std::vector<float> magnitudesOf(MagnitudeEntry computeMagnitude, const std::vector<float>& pairs, std::size_t offset)
{
    const int n = static_cast<int>(pairs.size() / 2);
    GuardedBuffer dst(sizeof(float) * static_cast<std::size_t>(n), offset);
    EXPECT_EQ(computeMagnitude(pairs.data(), dst.as<float>(), n), kernelOk);
    EXPECT_TRUE(dst.guardsIntact());
    return dst.values<float>();
}

// Whether a pair's estimated root differs from its exact one depends on the
// processor's estimates.
bool estimateShows(float re, float im)
{
    const float m = squareSum(re, im);
    return floatBits(estimateRoot(m)) != floatBits(std::sqrt(m));
}

// Sixteen ordinary pairs, each group of eight with a pair whose estimate
// differs from its exact root on this processor, so that the path the group
// took shows: pair 3 of a group takes the first of a small candidate set
// that does when no pair the tests keep does. Empty where no candidate does.
std::vector<float> ordinaryPairs()
{
    std::vector<float> pairs(32);
    for (std::size_t j = 0; j < pairs.size(); ++j)
        pairs[j] = 0.37f + 0.61f * static_cast<float>(j % 13) - 0.05f * static_cast<float>(j);
    for (int group = 0; group < 2; ++group)
    {
        bool shows = false;
        for (int k = 8 * group; k < 8 * group + 8; ++k)
        {
            // The tests overwrite pairs 0, 1 and 5.
            if (k != 0 && k != 1 && k != 5)
                shows = shows || estimateShows(pairs[2 * k], pairs[2 * k + 1]);
        }
        for (int c = 0; c < 256 && !shows; ++c)
        {
            const float re = 0.53f + 0.37f * static_cast<float>(c);
            const float im = 1.9f - 0.23f * static_cast<float>(c);
            shows = estimateShows(re, im);
            if (shows)
            {
                pairs[2 * (8 * group + 3)] = re;
                pairs[2 * (8 * group + 3) + 1] = im;
            }
        }
        if (!shows)
            return {};
    }
    return pairs;
}

constexpr const char* kNoPairShowsThePath =
    "with this processor's estimates no candidate pair's estimated root differs from the exact one: the path a "
    "group takes is not shown";

TEST_P(Magnitude, ExactSpecialSumMakesItsWholeGroupExact)
{
    const struct
    {
        float re;
        float im;
        float magnitude;
    } rows[] = {
        {0.0f, 0.0f, 0.0f},
        {-0.0f, 0.0f, 0.0f},
        {0x1p-63f, 0.0f, 0x1p-63f}, // sum exactly 2^-126: not above it
        {1.0e-40f, 0.0f, std::sqrt(squareSum(1.0e-40f, 0.0f))},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.re);
        std::vector<float> pairs = ordinaryPairs();
        if (pairs.empty())
            GTEST_SKIP() << kNoPairShowsThePath;
        pairs[2 * 5] = row.re;
        pairs[2 * 5 + 1] = row.im;
        const std::vector<float> got = magnitudesOf(set().complex.computeMagnitude, pairs, 0);
        EXPECT_EQ(floatBits(got[5]), floatBits(row.magnitude));
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(floatBits(got[k]), floatBits(std::sqrt(squareSum(pairs[2 * k], pairs[2 * k + 1]))))
                << "pair " << k;
        for (int k = 8; k < 16; ++k)
            EXPECT_EQ(floatBits(got[k]), floatBits(estimateRoot(squareSum(pairs[2 * k], pairs[2 * k + 1]))))
                << "pair " << k;
    }
}

// A sum of exactly 2^-126 is not below the smallest normal: one pair alone
// in the head takes the estimate. In a group or the tail it takes the exact
// root, 2^-63.
TEST_P(Magnitude, SumOfTheSmallestNormalTakesTheEstimateOnlyInTheHead)
{
    const float m = squareSum(0x1p-63f, 0.0f);
    ASSERT_EQ(m, kMinNormal);
    std::vector<float> pairs = ordinaryPairs();
    if (pairs.empty())
        GTEST_SKIP() << kNoPairShowsThePath;
    pairs[0] = 0x1p-63f;
    pairs[1] = 0.0f;
    // From 4 bytes past a boundary, pairs 0..2 are the head.
    std::vector<float> got = magnitudesOf(set().complex.computeMagnitude, pairs, 4);
    EXPECT_EQ(floatBits(got[0]), floatBits(estimateRoot(m)));

    got = magnitudesOf(set().complex.computeMagnitude, pairs, 0);
    EXPECT_EQ(floatBits(got[0]), floatBits(0x1p-63f));
    const std::vector<float> tail(pairs.begin(), pairs.begin() + 6);
    EXPECT_EQ(floatBits(magnitudesOf(set().complex.computeMagnitude, tail, 0)[0]), floatBits(0x1p-63f));
}

// The head, the vector body and the tail each give +inf for a sum that
// overflows or an infinite part (the estimate alone would give NaN), and
// NaN for a NaN part.
TEST_P(Magnitude, OverflowGivesInfinityAndNanGivesNan)
{
    const MagnitudeEntry computeMagnitude = set().complex.computeMagnitude;
    const struct
    {
        float re;
        float im;
        bool nan;
    } rows[] = {
        {2.0e19f, 0.0f, false}, {0.0f, -2.0e19f, false}, {kInf, 0.0f, false}, {3.0f, -kInf, false},
        {kNan, 1.0f, true},     {2.0f, -kNan, true},     {kInf, kNan, true},
    };
    for (const auto& row : rows)
    {
        // Pair 1 is in the head from offset 4, in a group of eight from
        // offset 0; pair 17 in the tail.
        std::vector<float> pairs = ordinaryPairs();
        if (pairs.empty())
            GTEST_SKIP() << kNoPairShowsThePath;
        pairs.resize(2 * 19, 1.5f);
        for (int at : {1, 17})
        {
            pairs[2 * at] = row.re;
            pairs[2 * at + 1] = row.im;
        }
        for (std::size_t offset : {0u, 4u})
        {
            const std::vector<float> got = magnitudesOf(computeMagnitude, pairs, offset);
            for (int at : {1, 17})
            {
                if (row.nan)
                    EXPECT_TRUE(std::isnan(got[at])) << row.re << ", " << row.im << " at " << at;
                else
                    EXPECT_EQ(got[at], kInf) << row.re << ", " << row.im << " at " << at << ", offset " << offset;
            }
        }
    }
}

// Parts over 2^-60..2^60: the estimate path stays within 3 ulps of the
// correctly rounded magnitude.
TEST_P(Magnitude, WideRangeIsWithinThreeUlpsOfTheExactMagnitude)
{
    const MagnitudeEntry computeMagnitude = set().complex.computeMagnitude;
    std::mt19937 rng(1105);
    std::uniform_real_distribution<float> exponent(-60.0f, 60.0f);
    const int count = 200000;
    std::vector<float> pairs(2 * count);
    for (float& part : pairs)
        part = std::exp2(exponent(rng)) * (rng() % 2 == 0 ? 1.0f : -1.0f);
    std::vector<float> got(count);
    ASSERT_EQ(computeMagnitude(pairs.data(), got.data(), count), kernelOk);
    for (int k = 0; k < count; ++k)
    {
        const double re = pairs[2 * k];
        const double im = pairs[2 * k + 1];
        const float exact = static_cast<float>(std::sqrt(re * re + im * im));
        ASSERT_LE(ulpDistance(got[k], exact), 3) << pairs[2 * k] << ", " << pairs[2 * k + 1];
    }
}

// Against the portable operation over the whole sweep; its first element
// reports |re| of the packed spectrum, which the kernel does not know of.
TEST_P(Magnitude, AgreesWithThePortableOperationWithinThreeUlps)
{
    const MagnitudeEntry computeMagnitude = set().complex.computeMagnitude;
    SweepOptions options;
    options.maxUlps = 3;
    sweepAgainstOracle(
        {{ArrayRole::output}, {ArrayRole::input, 2}},
        [computeMagnitude](float* const* a, int n) {
            EXPECT_EQ(computeMagnitude(a[1], a[0], n), n > 0 ? kernelOk : kernelBadLength);
        },
        [](SweepValues& v, int n) {
            genericOps::computeMagnitude(v[0].data(), v[1].data(), n);
            if (n > 0)
                v[0][0] = std::sqrt(squareSum(v[1][0], v[1][1]));
        },
        options);
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Magnitude, complex.computeMagnitude);
} // namespace
} // namespace magnitudeKernelsTest
