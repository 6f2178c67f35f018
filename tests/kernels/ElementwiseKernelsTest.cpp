// The inline element-wise operations and the threshold kernel against the
// portable operations over the sweep, and their special values.

#include "dsp/vectorops/GenericVectorOps.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/Sweep.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace elementwiseKernelsTest
{
namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNan = std::numeric_limits<float>::quiet_NaN();

// Every set's element-wise operations: one IEEE operation per element, so
// every set gives the portable bits.
class Elementwise : public KernelSetTest
{
};

// The status every operation gives for a sweep length: lengths of 0 are
// rejected before anything is touched (the sweep checks that nothing was).
KernelStatus expectedStatus(int length)
{
    return length > 0 ? kernelOk : kernelBadLength;
}

// The written array comes first in the sweep, so that it meets every offset
// within 32 bytes (2 mod 4 and off the grid included); the source sits at
// twice that offset.
using InPlaceKernel = std::function<KernelStatus(float* p, int n)>;
using InPlaceOracle = std::function<void(float* p, int n)>;
using SourceKernel = std::function<KernelStatus(const float* src, float* srcDst, int n)>;
using SourceOracle = std::function<void(float* dst, const float* src, int n)>;

void sweepInPlace(const InPlaceKernel& kernel, const InPlaceOracle& oracle, const SweepOptions& options = {})
{
    sweepAgainstOracle(
        {{ArrayRole::inOut}}, [&](float* const* a, int n) { EXPECT_EQ(kernel(a[0], n), expectedStatus(n)); },
        [&](SweepValues& v, int n) { oracle(v[0].data(), n); }, options);
}

void sweepWithSource(const SourceKernel& kernel, const SourceOracle& oracle)
{
    sweepAgainstOracle(
        {{ArrayRole::inOut}, {ArrayRole::input}},
        [&](float* const* a, int n) { EXPECT_EQ(kernel(a[1], a[0], n), expectedStatus(n)); },
        [&](SweepValues& v, int n) { oracle(v[0].data(), v[1].data(), n); });
    // In place: the source is the written array.
    sweepInPlace([&](float* p, int n) { return kernel(p, p, n); }, [&](float* p, int n) { oracle(p, p, n); });
}

TEST_P(Elementwise, AddSubtractMultiplyGiveThePortableBits)
{
    const ElementwiseFamily& ops = set().elementwise;
    sweepWithSource(ops.add, genericOps::add);
    sweepWithSource(ops.subtract, genericOps::subtract);
    sweepWithSource(ops.multiply, genericOps::multiply);
}

TEST_P(Elementwise, ConstantOperationsGiveThePortableBits)
{
    const ElementwiseFamily& ops = set().elementwise;
    for (float value : {1.75f, -0.3f, 1.0e-3f})
    {
        SCOPED_TRACE(value);
        sweepInPlace([value, &ops](float* p, int n) { return ops.addConstant(value, p, n); },
                     [value](float* p, int n) { genericOps::addConstant(p, value, n); });
        sweepInPlace([value, &ops](float* p, int n) { return ops.multiplyConstant(value, p, n); },
                     [value](float* p, int n) { genericOps::multiplyConstant(p, value, n); });
    }
}

TEST_P(Elementwise, ReplaceAboveAbsAndSetZeroGiveThePortableBits)
{
    const ElementwiseFamily& ops = set().elementwise;
    for (float level : {0.5f, -2.0f})
    {
        SCOPED_TRACE(level);
        sweepInPlace([level, &ops](float* p, int n) { return ops.replaceAbove(p, n, level, 9.0f); },
                     [level](float* p, int n) { genericOps::replaceAbove(p, level, 9.0f, n); });
    }
    sweepInPlace(ops.applyAbs, genericOps::applyAbs);
    sweepInPlace(ops.setZero, genericOps::setZero);
}

// Past 262144 elements a set may prefetch its constant kernels' array
// (SSE4): the same bits on either side of that length.
TEST_P(Elementwise, ConstantOperationsOnLongArraysGiveThePortableBits)
{
    const ElementwiseFamily& ops = set().elementwise;
    SweepOptions options;
    options.lengths = {262144, 262145, 262153};
    sweepInPlace([&ops](float* p, int n) { return ops.addConstant(1.75f, p, n); },
                 [](float* p, int n) { genericOps::addConstant(p, 1.75f, n); }, options);
    sweepInPlace([&ops](float* p, int n) { return ops.multiplyConstant(-0.3f, p, n); },
                 [](float* p, int n) { genericOps::multiplyConstant(p, -0.3f, n); }, options);
}

// Above 2 MB the zeros may bypass the caches: still exactly the array.
TEST_P(Elementwise, SetZeroAboveTwoMegabytesZeroesExactlyTheArray)
{
    const ElementwiseFamily& ops = set().elementwise;
    const int count = 600001;
    for (std::size_t offset : {0u, 4u, 6u})
    {
        GuardedBuffer buffer(sizeof(float) * count, offset);
        buffer.fill(0x5C);
        ASSERT_EQ(ops.setZero(buffer.as<float>(), count), kernelOk);
        const std::vector<float> values = buffer.values<float>();
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(floatBits(values[static_cast<std::size_t>(i)]), 0u) << "element " << i << ", offset " << offset;
        EXPECT_TRUE(buffer.guardsIntact());
    }
}

// Values that stress a replace rule: NaNs of both signs, zeros of both
// signs, infinities and the levels themselves among ordinary values.
float thresholdInput(std::mt19937& rng, int, std::size_t)
{
    static const float specials[] = {kNan, -kNan, 0.0f, -0.0f, kInf, -kInf, 0.5f, -1.0f};
    std::uniform_int_distribution<int> pick(0, 15);
    const int k = pick(rng);
    if (k < 8)
        return specials[k];
    return std::uniform_real_distribution<float>(-4.0f, 4.0f)(rng);
}

// The rule of replaceBelow: kept where level <= x, else the value. The
// portable slot (x < level replaces) keeps NaN, so it is no oracle here.
void replaceBelowRule(float* p, int n, float level, float value)
{
    for (int i = 0; i < n; ++i)
        p[i] = level <= p[i] ? p[i] : value;
}

TEST_P(Elementwise, ReplaceBelowReplacesEverythingNotAtOrAboveTheLevel)
{
    const ElementwiseFamily& ops = set().elementwise;
    SweepOptions options;
    options.input = thresholdInput;
    for (float level : {0.5f, -1.0f, 0.0f, kNan})
    {
        SCOPED_TRACE(level);
        sweepInPlace([level, &ops](float* p, int n) { return ops.replaceBelow(p, n, level, 7.0f); },
                     [level](float* p, int n) { replaceBelowRule(p, n, level, 7.0f); }, options);
    }
}

// Out of place, the kernel meets every pair of alignments of its two arrays
// (all three of its loops) and must give the in-place results.
TEST_P(Elementwise, ReplaceBelowKernelOutOfPlaceFollowsTheSameRule)
{
    const ElementwiseFamily& ops = set().elementwise;
    SweepOptions options;
    options.input = thresholdInput;
    const float level = 0.5f;
    const float value = -7.0f;
    sweepAgainstOracle(
        {{ArrayRole::output}, {ArrayRole::input}},
        [&](float* const* a, int n) {
            if (n > 0)
                ops.replaceBelowKernel(a[1], a[0], n, &level, &value);
        },
        [&](SweepValues& v, int n) {
            v[0] = v[1];
            replaceBelowRule(v[0].data(), n, level, value);
        },
        options);
}

// The other out-of-place kernels likewise.
TEST_P(Elementwise, ReplaceAboveAndAbsKernelsOutOfPlaceFollowTheirRules)
{
    const ElementwiseFamily& ops = set().elementwise;
    SweepOptions options;
    options.input = thresholdInput;
    const float level = 0.5f;
    const float value = -7.0f;
    sweepAgainstOracle(
        {{ArrayRole::output}, {ArrayRole::input}},
        [&](float* const* a, int n) {
            if (n > 0)
                ops.replaceAboveKernel(a[1], a[0], n, &level, &value);
        },
        [&](SweepValues& v, int n) {
            v[0] = v[1];
            genericOps::replaceAbove(v[0].data(), level, value, n);
        },
        options);
    sweepAgainstOracle(
        {{ArrayRole::output}, {ArrayRole::input}},
        [&](float* const* a, int n) {
            if (n > 0)
                ops.absKernel(a[1], a[0], n);
        },
        [&](SweepValues& v, int n) {
            v[0] = v[1];
            genericOps::applyAbs(v[0].data(), n);
        },
        options);
}

std::vector<float> run(const std::vector<float>& in, const std::function<KernelStatus(float*, int)>& kernel)
{
    std::vector<float> out = in;
    EXPECT_EQ(kernel(out.data(), static_cast<int>(out.size())), kernelOk);
    return out;
}

std::vector<std::uint32_t> bits(const std::vector<float>& values)
{
    std::vector<std::uint32_t> out;
    for (float x : values)
        out.push_back(floatBits(x));
    return out;
}

TEST_P(Elementwise, SpecialValues)
{
    const ElementwiseFamily& ops = set().elementwise;
    const float negativeNan = floatFromBits(0xFFC00001u);
    const float nan = floatFromBits(0x7FC00001u);
    // Long enough for the vector body, with the specials in it and the tail.
    std::vector<float> in(40, 2.5f);
    const std::size_t at[] = {0, 9, 17, 38};
    in[at[0]] = nan;
    in[at[1]] = -0.0f;
    in[at[2]] = negativeNan;
    in[at[3]] = kInf;

    // Multiplying by 1 and adding a zero touch nothing.
    EXPECT_EQ(bits(run(in, [&ops](float* p, int n) { return ops.multiplyConstant(1.0f, p, n); })), bits(in));
    EXPECT_EQ(bits(run(in, [&ops](float* p, int n) { return ops.addConstant(0.0f, p, n); })), bits(in));
    EXPECT_EQ(bits(run(in, [&ops](float* p, int n) { return ops.addConstant(-0.0f, p, n); })), bits(in));

    // Multiplying by a zero writes +0.0 everywhere, NaN and infinity included.
    for (float zero : {0.0f, -0.0f})
    {
        const std::vector<float> out =
            run(in, [zero, &ops](float* p, int n) { return ops.multiplyConstant(zero, p, n); });
        EXPECT_EQ(bits(out), std::vector<std::uint32_t>(in.size(), 0u)) << zero;
    }

    // replaceAbove keeps NaN and the level itself; -0.0 against +0.0 stays.
    std::vector<float> levels = {1.0f, nan, -0.0f, 1.5f, 0.0f, -3.0f};
    const std::vector<float> replaced =
        run(levels, [&ops](float* p, int n) { return ops.replaceAbove(p, n, 1.0f, 5.0f); });
    EXPECT_EQ(bits(replaced), bits({1.0f, nan, -0.0f, 5.0f, 0.0f, -3.0f}));
    const std::vector<float> atZero =
        run({-0.0f, 0.0f, 1.0f}, [&ops](float* p, int n) { return ops.replaceAbove(p, n, 0.0f, 5.0f); });
    EXPECT_EQ(bits(atZero), bits({-0.0f, 0.0f, 5.0f}));

    // applyAbs clears the sign of -0.0 and of a negative NaN, nothing else.
    const std::vector<float> magnitudes = run(in, ops.applyAbs);
    for (std::size_t i = 0; i < in.size(); ++i)
        EXPECT_EQ(floatBits(magnitudes[i]), floatBits(in[i]) & 0x7FFFFFFFu) << i;

    // replaceBelow: the level stays, -0.0 equals a +0.0 level, NaN goes.
    const std::vector<float> below =
        run({0.0f, -0.0f, nan, -1.0f, 2.0f}, [&ops](float* p, int n) { return ops.replaceBelow(p, n, 0.0f, 4.0f); });
    EXPECT_EQ(bits(below), bits({0.0f, -0.0f, 4.0f, 4.0f, 2.0f}));
    const std::vector<float> nanLevel =
        run({0.0f, kInf, -kInf}, [nan, &ops](float* p, int n) { return ops.replaceBelow(p, n, nan, 4.0f); });
    EXPECT_EQ(bits(nanLevel), bits({4.0f, 4.0f, 4.0f}));
}
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Elementwise, elementwise.add);
} // namespace
} // namespace elementwiseKernelsTest
