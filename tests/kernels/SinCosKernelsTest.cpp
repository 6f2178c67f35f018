// The array sine and cosine of every set against sinl and cosl rounded to
// float, path by path, with the edge cases, the argument checks and the
// MXCSR rules of each member.

#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/Sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace sinCosKernelsTest
{
namespace
{
const float kSinCosInf = std::numeric_limits<float>::infinity();
const float kSinCosNan = std::numeric_limits<float>::quiet_NaN();
constexpr std::uint32_t kDefaultNanBits = 0xFFC00000u;
constexpr unsigned kInvalidFlag = 0x1;
constexpr float kFastPathLimit = 10000.0f;
// An element above the fast path's limit: it sends its whole block of 8 off
// the fast path (the AVX large path, the SSE element routine).
constexpr float kLargeNeighbour = 1.0e6f;

class SinCos : public KernelSetTest
{
protected:
    KernelStatus run(const std::vector<float>& x, std::vector<float>& sine, std::vector<float>& cosine) const
    {
        sine.assign(x.size(), 0.0f);
        cosine.assign(x.size(), 0.0f);
        return set().sinCos.computeSinCos(x.data(), sine.data(), cosine.data(), static_cast<int>(x.size()));
    }
};

float referenceSin(float x)
{
    return static_cast<float>(sinl(static_cast<long double>(x)));
}

float referenceCos(float x)
{
    return static_cast<float>(cosl(static_cast<long double>(x)));
}

struct UlpBounds
{
    std::int64_t sine = 0;
    std::int64_t cosine = 0;
};

void expectWithin(const UlpBounds& worst, const UlpBounds& pinned)
{
    EXPECT_LE(worst.sine, pinned.sine);
    EXPECT_LE(worst.cosine, pinned.cosine);
}

// The largest distances of the results from sinl and cosl rounded to float,
// over the elements whose index passes `counted`.
template <typename Counted>
UlpBounds measure(const std::vector<float>& x, const std::vector<float>& sine, const std::vector<float>& cosine,
                  Counted counted)
{
    UlpBounds worst;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        if (!counted(i))
            continue;
        worst.sine = std::max(worst.sine, ulpDistance(sine[i], referenceSin(x[i])));
        worst.cosine = std::max(worst.cosine, ulpDistance(cosine[i], referenceCos(x[i])));
    }
    return worst;
}

UlpBounds measureAll(const std::vector<float>& x, const std::vector<float>& sine, const std::vector<float>& cosine)
{
    return measure(x, sine, cosine, [](std::size_t) { return true; });
}

// The inputs of the sweeps.
std::vector<float> denseUpToFastLimit()
{
    std::vector<float> x;
    constexpr int kSteps = 1 << 19;
    for (int i = -kSteps; i < kSteps; ++i)
        x.push_back(static_cast<float>(static_cast<double>(i) * kFastPathLimit / kSteps));
    std::mt19937 rng(33);
    std::uniform_real_distribution<float> uniform(-kFastPathLimit, kFastPathLimit);
    for (int i = 0; i < 1 << 18; ++i)
        x.push_back(uniform(rng));
    return x;
}

// Both signs of the floats within `count` steps of 2^exponent.
std::vector<float> around(int exponent, int count)
{
    std::vector<float> x;
    const std::uint32_t centre = floatBits(std::ldexp(1.0f, exponent));
    for (int step = -count; step <= count; ++step)
    {
        const float value = floatFromBits(centre + static_cast<std::uint32_t>(step));
        x.push_back(value);
        x.push_back(-value);
    }
    return x;
}

// Random bit patterns of every finite exponent up to the largest float.
std::vector<float> randomExponents()
{
    std::vector<float> x;
    std::mt19937 rng(63);
    std::uniform_int_distribution<std::uint32_t> mantissa(0, 0x7FFFFF);
    std::uniform_int_distribution<std::uint32_t> exponent(0, 254);
    for (int i = 0; i < 1 << 19; ++i)
        x.push_back(floatFromBits((rng() & 0x80000000u) | exponent(rng) << 23 | mantissa(rng)));
    return x;
}

// The values to test, each block's eighth element replaced by kLargeNeighbour,
// so that all of them leave the fast path; only the others count.
std::vector<float> withLargeNeighbours(std::vector<float> x)
{
    x.resize(x.size() - x.size() % 8);
    for (std::size_t i = 7; i < x.size(); i += 8)
        x[i] = kLargeNeighbour;
    return x;
}

bool notANeighbour(std::size_t i)
{
    return i % 8 != 7;
}

// The sweeps of one path; the bounds are the measured ones, pinned.
TEST_P(SinCos, FastPathIsWithinOneUlpOverTheDenseRange)
{
    std::vector<float> x = denseUpToFastLimit();
    x.resize(x.size() - x.size() % 8); // blocks only
    std::vector<float> sine;
    std::vector<float> cosine;
    ASSERT_EQ(run(x, sine, cosine), kernelOk);
    expectWithin(measureAll(x, sine, cosine), {1, 1});
}

// The AVX large path; the SSE members' element routine.
TEST_P(SinCos, OtherPathIsWithinOneUlpOverTheDenseRange)
{
    const std::vector<float> x = withLargeNeighbours(denseUpToFastLimit());
    std::vector<float> sine;
    std::vector<float> cosine;
    ASSERT_EQ(run(x, sine, cosine), kernelOk);
    const UlpBounds pinned = set().sinCos.runsInDefaultMode ? UlpBounds{1, 0} : UlpBounds{1, 1};
    expectWithin(measure(x, sine, cosine, notANeighbour), pinned);
}

// Around the reduction's thresholds (the SSE members' element routine, the
// AVX large path) and at random exponents up to the largest float.
TEST_P(SinCos, LargeArgumentsAreWithinOneUlp)
{
    const UlpBounds aroundPinned = set().sinCos.runsInDefaultMode ? UlpBounds{0, 0} : UlpBounds{1, 1};
    for (int exponent : {17, 23, 30})
    {
        SCOPED_TRACE(exponent);
        const std::vector<float> x = around(exponent, 1 << 16);
        std::vector<float> sine;
        std::vector<float> cosine;
        ASSERT_EQ(run(x, sine, cosine), kernelOk);
        expectWithin(measureAll(x, sine, cosine), aroundPinned);
    }
    const std::vector<float> x = randomExponents();
    std::vector<float> sine;
    std::vector<float> cosine;
    ASSERT_EQ(run(x, sine, cosine), kernelOk);
    expectWithin(measureAll(x, sine, cosine), {1, 1});
}

TEST_P(SinCos, ElementRoutineIsWithinOneUlpEverywhere)
{
    std::vector<float> x = denseUpToFastLimit();
    for (const std::vector<float>& more :
         {around(17, 1 << 14), around(23, 1 << 14), around(30, 1 << 14), randomExponents()})
        x.insert(x.end(), more.begin(), more.end());
    std::vector<float> sine(x.size());
    std::vector<float> cosine(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ(set().sinCos.sinCosElement(x[i], &sine[i], &cosine[i]), kernelOk);
    expectWithin(measureAll(x, sine, cosine), {1, 0});
}

// Each member's order of checks; nothing is written for a refused call.
TEST_P(SinCos, RefusesBadArgumentsBeforeTouchingAnything)
{
    const SinCosFamily& ops = set().sinCos;
    float x[1] = {1.0f};
    float sine[1] = {5.0f};
    float cosine[1] = {5.0f};
    const KernelStatus nullAndEmpty = ops.checksLengthFirst ? kernelBadLength : kernelNullPointer;
    EXPECT_EQ(ops.computeSinCos(nullptr, nullptr, nullptr, 0), nullAndEmpty);
    EXPECT_EQ(ops.computeSinCos(x, sine, nullptr, 0), nullAndEmpty);
    EXPECT_EQ(ops.computeSinCos(x, sine, cosine, 0), kernelBadLength);
    EXPECT_EQ(ops.computeSinCos(x, sine, cosine, -1), kernelBadLength);
    EXPECT_EQ(ops.computeSinCos(nullptr, sine, cosine, 1), kernelNullPointer);
    EXPECT_EQ(ops.computeSinCos(x, nullptr, cosine, 1), kernelNullPointer);
    EXPECT_EQ(ops.computeSinCos(x, sine, nullptr, 1), kernelNullPointer);
    EXPECT_EQ(sine[0], 5.0f);
    EXPECT_EQ(cosine[0], 5.0f);
}

// The values of one input on every path: alone (the element path), in a
// block of 8 small values (the fast path, when it is small) and in a block
// with a large neighbour (the large path or the element routine).
struct PathResults
{
    float sine[3];
    float cosine[3];
};

PathResults onEveryPath(const SinCosFamily& ops, float x)
{
    PathResults results{};
    std::vector<float> block(8, 0.5f);
    std::vector<float> sine(8);
    std::vector<float> cosine(8);
    EXPECT_EQ(ops.computeSinCos(&x, &results.sine[0], &results.cosine[0], 1), kernelOk);
    block[2] = x;
    EXPECT_EQ(ops.computeSinCos(block.data(), sine.data(), cosine.data(), 8), kernelOk);
    results.sine[1] = sine[2];
    results.cosine[1] = cosine[2];
    block[7] = kLargeNeighbour;
    EXPECT_EQ(ops.computeSinCos(block.data(), sine.data(), cosine.data(), 8), kernelOk);
    results.sine[2] = sine[2];
    results.cosine[2] = cosine[2];
    return results;
}

TEST_P(SinCos, SignedZerosGiveExactResultsOnEveryPath)
{
    for (float zero : {0.0f, -0.0f})
    {
        const PathResults results = onEveryPath(set().sinCos, zero);
        for (int path = 0; path < 3; ++path)
        {
            SCOPED_TRACE(path);
            EXPECT_EQ(floatBits(results.sine[path]), floatBits(zero));
            EXPECT_EQ(results.cosine[path], 1.0f);
        }
    }
}

// The fast path's limit from both sides, and arguments that need the whole
// large-argument reduction, on every path.
TEST_P(SinCos, EdgeArgumentsAreWithinOneUlpOnEveryPath)
{
    for (float magnitude : {kFastPathLimit, 10000.001f, 1.0e30f, 3.4028235e38f, 1073741824.0f})
        for (float x : {magnitude, -magnitude})
        {
            SCOPED_TRACE(x);
            const PathResults results = onEveryPath(set().sinCos, x);
            for (int path = 0; path < 3; ++path)
            {
                SCOPED_TRACE(path);
                EXPECT_LE(ulpDistance(results.sine[path], referenceSin(x)), 1);
                EXPECT_LE(ulpDistance(results.cosine[path], referenceCos(x)), 1);
            }
        }
}

// An infinity in a block of 8, a large block and the last elements: the
// default NaN in both outputs, the invalid-operation flag, status 19, and
// every other element computed.
TEST_P(SinCos, InfiniteElementGivesNanAndWarningAndLeavesTheOthers)
{
    for (float infinity : {kSinCosInf, -kSinCosInf})
        for (float neighbour : {0.5f, kLargeNeighbour})
            for (std::size_t at : {std::size_t{3}, std::size_t{9}})
            {
                SCOPED_TRACE(testing::Message() << infinity << " at " << at << " beside " << neighbour);
                setMxcsr(kDefaultMxcsr);
                std::vector<float> x = {1.0f, -2.0f, 3.0f, neighbour, 100.0f, -7.5f, 0.25f, 9999.0f, 20.0f, -3.0f};
                x[at] = infinity;
                std::vector<float> sine;
                std::vector<float> cosine;
                EXPECT_EQ(run(x, sine, cosine), kernelWarnInfiniteArgument);
                EXPECT_NE(mxcsr() & kInvalidFlag, 0u);
                for (std::size_t i = 0; i < x.size(); ++i)
                {
                    if (i == at)
                    {
                        EXPECT_EQ(floatBits(sine[i]), kDefaultNanBits);
                        EXPECT_EQ(floatBits(cosine[i]), kDefaultNanBits);
                        continue;
                    }
                    EXPECT_LE(ulpDistance(sine[i], referenceSin(x[i])), 1) << i;
                    EXPECT_LE(ulpDistance(cosine[i], referenceCos(x[i])), 1) << i;
                }
            }
}

TEST_P(SinCos, NanGivesNanWithoutWarning)
{
    for (float neighbour : {0.5f, kLargeNeighbour})
    {
        std::vector<float> x = {1.0f, kSinCosNan, 3.0f, neighbour, 100.0f, -7.5f, 0.25f, 9999.0f, -kSinCosNan};
        std::vector<float> sine;
        std::vector<float> cosine;
        EXPECT_EQ(run(x, sine, cosine), kernelOk);
        for (std::size_t i : {std::size_t{1}, std::size_t{8}})
        {
            EXPECT_TRUE(std::isnan(sine[i])) << i;
            EXPECT_TRUE(std::isnan(cosine[i])) << i;
        }
        EXPECT_LE(ulpDistance(sine[0], referenceSin(x[0])), 1);
    }
}

// Lengths 1 to 7 have no block: each element gives what it gives alone.
// Length 9 is one block and one such element.
TEST_P(SinCos, ShortArraysAndTheLastElementTakeTheElementPath)
{
    const SinCosFamily& ops = set().sinCos;
    const std::vector<float> values = {0.75f, -12345.678f, 3.0f, 2.5e9f, -0.001f, 9000.0f, 1.0e20f, -10000.0f, 7.0e5f};
    auto alone = [&](float x, float* pSin, float* pCos) { ASSERT_EQ(ops.computeSinCos(&x, pSin, pCos, 1), kernelOk); };
    for (int length = 1; length <= 7; ++length)
    {
        SCOPED_TRACE(length);
        const std::vector<float> x(values.begin(), values.begin() + length);
        std::vector<float> sine;
        std::vector<float> cosine;
        ASSERT_EQ(run(x, sine, cosine), kernelOk);
        for (int i = 0; i < length; ++i)
        {
            float expectedSin;
            float expectedCos;
            alone(x[i], &expectedSin, &expectedCos);
            EXPECT_EQ(floatBits(sine[i]), floatBits(expectedSin)) << i;
            EXPECT_EQ(floatBits(cosine[i]), floatBits(expectedCos)) << i;
        }
    }

    std::vector<float> x = {0.5f, 1.5f, -2.5f, 3.5f, 100.0f, -200.0f, 9999.5f, -0.125f, 7.0e5f};
    std::vector<float> sine;
    std::vector<float> cosine;
    ASSERT_EQ(run(x, sine, cosine), kernelOk);
    std::vector<float> blockSine(8);
    std::vector<float> blockCosine(8);
    ASSERT_EQ(ops.computeSinCos(x.data(), blockSine.data(), blockCosine.data(), 8), kernelOk);
    float lastSin;
    float lastCos;
    alone(x[8], &lastSin, &lastCos);
    blockSine.push_back(lastSin);
    blockCosine.push_back(lastCos);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(floatBits(sine[i]), floatBits(blockSine[i])) << i;
        EXPECT_EQ(floatBits(cosine[i]), floatBits(blockCosine[i])) << i;
    }
}

// Inputs of every scale, the paths mixed within and across blocks.
float mixedScale(std::mt19937& rng, int, std::size_t)
{
    const float uniform = std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
    switch (rng() % 4)
    {
    case 0: return 4.0f * uniform;
    case 1: return kFastPathLimit * uniform;
    case 2: return 1.0e6f * uniform;
    default: return 1.0e30f * uniform;
    }
}

// Any offset, off the float grid too, gives the bits of aligned arrays, and
// nothing outside the arrays is touched.
TEST_P(SinCos, ResultsDoNotDependOnAlignment)
{
    const SinCosFamily& ops = set().sinCos;
    SweepOptions options;
    options.input = mixedScale;
    sweepAgainstOracle(
        {{ArrayRole::input}, {ArrayRole::output}, {ArrayRole::output}},
        [&](float* const* a, int n) {
            EXPECT_EQ(ops.computeSinCos(a[0], a[1], a[2], n), n > 0 ? kernelOk : kernelBadLength);
        },
        [&](SweepValues& v, int n) {
            if (n > 0)
                ops.computeSinCos(v[0].data(), v[1].data(), v[2].data(), n);
        },
        options);
}

// The SSE members set the caller's mode aside: flush-to-zero, denormals-are-
// zero and round toward zero give the default mode's bits, and the caller
// finds its MXCSR as it left it. The AVX member follows the caller's mode:
// with denormals-are-zero a denormal's sine is zero.
TEST_P(SinCos, CallersModeIsSetAsideOnlyByTheSseMembers)
{
    constexpr unsigned kFlushAndRoundTowardZero = kDefaultMxcsr | 0x8000 | 0x6000 | 0x0040;
    std::vector<float> x = denseUpToFastLimit();
    for (const std::vector<float>& more : {randomExponents(), around(30, 1 << 10)})
        x.insert(x.end(), more.begin(), more.end());
    x.resize(x.size() - x.size() % 8 + 5); // blocks and last elements
    x[0] = floatFromBits(0x00000005u);     // a denormal
    std::vector<float> sine;
    std::vector<float> cosine;
    ASSERT_EQ(run(x, sine, cosine), kernelOk);

    setMxcsr(kFlushAndRoundTowardZero);
    std::vector<float> modeSine;
    std::vector<float> modeCosine;
    const KernelStatus status = run(x, modeSine, modeCosine);
    const unsigned after = mxcsr();
    setMxcsr(kDefaultMxcsr);
    ASSERT_EQ(status, kernelOk);
    if (set().sinCos.runsInDefaultMode)
    {
        EXPECT_EQ(after, kFlushAndRoundTowardZero);
        EXPECT_EQ(std::memcmp(sine.data(), modeSine.data(), sine.size() * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(cosine.data(), modeCosine.data(), cosine.size() * sizeof(float)), 0);
    }
    else
    {
        EXPECT_EQ(after & ~kMxcsrFlags, kFlushAndRoundTowardZero);
        EXPECT_EQ(floatBits(sine[0]), 0x00000005u);
        EXPECT_EQ(std::fabs(modeSine[0]), 0.0f);
    }
}

// In a non-default mode the SSE members give back the caller's whole MXCSR,
// so the flag an infinity raised is gone; the status still reports it.
TEST_P(SinCos, SseMembersInANonDefaultModeReportAnInfinityByStatusOnly)
{
    if (!set().sinCos.runsInDefaultMode)
        GTEST_SKIP() << "the AVX member runs in the caller's mode";
    constexpr unsigned kFlushToZero = kDefaultMxcsr | 0x8000;
    std::vector<float> x(9, 1.0f);
    x[4] = kSinCosInf;
    std::vector<float> sine;
    std::vector<float> cosine;
    setMxcsr(kFlushToZero);
    const KernelStatus status = run(x, sine, cosine);
    const unsigned after = mxcsr();
    setMxcsr(kDefaultMxcsr);
    EXPECT_EQ(status, kernelWarnInfiniteArgument);
    EXPECT_EQ(after, kFlushToZero);
    EXPECT_EQ(floatBits(sine[4]), kDefaultNanBits);
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(SinCos, sinCos.computeSinCos);

// One source, two builds: the SSE4 and SSE3 members give the same bits.
TEST(SinCosSse, BothSetsGiveTheSameBits)
{
    std::vector<float> x = denseUpToFastLimit();
    for (const std::vector<float>& more : {randomExponents(), around(17, 1 << 12), around(23, 1 << 12),
                                           around(30, 1 << 12), withLargeNeighbours(denseUpToFastLimit())})
        x.insert(x.end(), more.begin(), more.end());
    x.insert(x.end(), {kSinCosInf, -kSinCosInf, kSinCosNan, 0.0f, -0.0f, 3.0f});
    const int n = static_cast<int>(x.size());
    std::vector<float> sine4(x.size());
    std::vector<float> cosine4(x.size());
    std::vector<float> sine3(x.size());
    std::vector<float> cosine3(x.size());
    EXPECT_EQ(computeSinCos_sse4(x.data(), sine4.data(), cosine4.data(), n), kernelWarnInfiniteArgument);
    EXPECT_EQ(computeSinCos_sse3(x.data(), sine3.data(), cosine3.data(), n), kernelWarnInfiniteArgument);
    EXPECT_EQ(std::memcmp(sine4.data(), sine3.data(), x.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(cosine4.data(), cosine3.data(), x.size() * sizeof(float)), 0);
}
} // namespace
} // namespace sinCosKernelsTest
