// The searches for the largest and smallest values: with an index against
// the sequential rule (strictly greater or smaller wins, so ties keep the
// first index, NaN never wins and a NaN first element stays), the value-only
// folds against a model of their lanes, and the siblings for other element
// types against plain scans.

#include "kernels/avx/Kernels.h"

#include "tests/kernels/ReductionTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace extremumKernelsTest
{
namespace
{
using Values = std::vector<float>;

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Extreme
{
    float value;
    int index;
};

Extreme sequentialRule(const Values& x, bool max)
{
    Extreme best{x[0], 0};
    for (std::size_t i = 1; i < x.size(); ++i)
    {
        if (max ? x[i] > best.value : x[i] < best.value)
            best = {x[i], static_cast<int>(i)};
    }
    return best;
}

// Values from a small set, so that ties are common; with `specials`, NaN,
// infinities and both zeros among them.
Values tiedValues(std::mt19937& rng, std::size_t count, bool specials)
{
    const float plain[] = {-3, -2, -1, 1, 2, 3, 0.5f, -0.5f};
    const float special[] = {kNan, kInf, -kInf, 0.0f, -0.0f};
    std::uniform_int_distribution<int> pick(0, specials ? 12 : 7);
    Values x(count);
    for (float& v : x)
    {
        const int k = pick(rng);
        v = k < 8 ? plain[k] : special[k - 8];
    }
    return x;
}

::testing::AssertionResult sameExtreme(const Extreme& expected, float value, int index)
{
    if (floatBits(value) == floatBits(expected.value) && index == expected.index)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << value << " at " << index << ", expected " << expected.value
                                         << " at " << expected.index;
}

// Both entry points with an index on x at each offset and guard side.
void expectSequentialRule(const ExtremumFamily& ops, const Values& x, const std::vector<std::size_t>& offsets,
                          const std::vector<GuardSide>& sides = {GuardSide::after, GuardSide::before})
{
    const Extreme largest = sequentialRule(x, true);
    const Extreme smallest = sequentialRule(x, false);
    const int n = static_cast<int>(x.size());
    for (std::size_t offset : offsets)
    {
        for (GuardSide side : sides)
        {
            const GuardedBuffer buffer = placedCopy(x, offset, side);
            SCOPED_TRACE(testing::Message() << "length " << n << ", offset " << offset
                                            << (side == GuardSide::after ? ", page after" : ", page before"));
            float value = 0.0f;
            int index = -5;
            ASSERT_EQ(ops.findMax(buffer.as<float>(), n, &value, &index), kernelOk);
            ASSERT_TRUE(sameExtreme(largest, value, index));
            ASSERT_EQ(ops.findMin(buffer.as<float>(), n, &value, &index), kernelOk);
            ASSERT_TRUE(sameExtreme(smallest, value, index));
        }
    }
}

// Every set's searches: the sequential rule decides value and index, and
// plain scans the siblings' results.
class Extremum : public KernelSetTest
{
};

// The AVX set's value-only kernels: the order of its lane fold decides which
// value a NaN leaves.
class ExtremumAvx : public AvxKernelTest
{
};

TEST_P(Extremum, SearchesWithIndexFollowTheSequentialRule)
{
    const ExtremumFamily& ops = set().extremum;
    std::mt19937 rng(3);
    std::vector<int> lengths;
    for (int n = 1; n <= 70; ++n)
        lengths.push_back(n);
    std::uniform_int_distribution<int> anyLength(1, 300);
    for (int k = 0; k < 300; ++k)
        lengths.push_back(anyLength(rng));
    for (int n : lengths)
    {
        const auto count = static_cast<std::size_t>(n);
        expectSequentialRule(ops, tiedValues(rng, count, false), allOffsets());
        Values special = tiedValues(rng, count, true);
        if (!ops.longSearchFoldsLanes || n <= 33)
            expectSequentialRule(ops, special, allOffsets());
        // No comparison with a NaN first element succeeds, on every path.
        special[0] = kNan;
        expectSequentialRule(ops, special, {0, 4, 20, 2});
    }
}

TEST_P(Extremum, KnownCases)
{
    const ExtremumFamily& ops = set().extremum;
    struct Case
    {
        const char* name;
        Values x;
        bool max;
        float value;
        int index;
    };
    Values seventeenAndThirty(40, 1.0f);
    seventeenAndThirty[17] = seventeenAndThirty[30] = 5.0f;
    Values last(40, 1.0f);
    last[39] = 2.0f;
    Values lastSmall(20, 1.0f);
    lastSmall[19] = 2.0f;
    const Case cases[] = {
        {"1 3 3 2", {1, 3, 3, 2}, true, 3.0f, 1},
        {"3 7 7 1", {3, 7, 7, 1}, true, 7.0f, 1},
        {"-0 then +0, minimum", {-0.0f, 0.0f}, false, -0.0f, 0},
        {"+0 then -0, minimum", {0.0f, -0.0f}, false, 0.0f, 0},
        {"40 equal", Values(40, 7.5f), true, 7.5f, 0},
        {"40 equal, minimum", Values(40, 7.5f), false, 7.5f, 0},
        {"maxima at 17 and 30", seventeenAndThirty, true, 5.0f, 17},
        {"maximum last of 40", last, true, 2.0f, 39},
        {"maximum last of 20", lastSmall, true, 2.0f, 19},
        {"all -inf", Values(40, -kInf), true, -kInf, 0},
        {"all -inf, short", Values(9, -kInf), true, -kInf, 0},
        {"all +inf, minimum", Values(40, kInf), false, kInf, 0},
        {"NaN first", {kNan, 1, 2, 3}, true, kNan, 0},
        {"NaN later", {1, kNan, 2, kNan}, false, 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        // 4 bytes past a 32-byte boundary the search's head covers 7 elements.
        for (std::size_t offset : {0u, 4u, 16u, 2u})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", offset " << offset);
            const GuardedBuffer buffer = placedCopy(c.x, offset);
            float value = 0.0f;
            int index = -5;
            const int n = static_cast<int>(c.x.size());
            ASSERT_EQ(c.max ? ops.findMax(buffer.as<float>(), n, &value, &index)
                            : ops.findMin(buffer.as<float>(), n, &value, &index),
                      kernelOk);
            EXPECT_TRUE(sameExtreme({c.value, c.index}, value, index));
            if (offset % 4 == 0 && n >= 8 && ops.findMaxFloat != nullptr)
            {
                // The set's kernel itself, whatever the count.
                (c.max ? ops.findMaxFloat : ops.findMinFloat)(buffer.as<float>(), n, &value, &index);
                EXPECT_TRUE(sameExtreme({c.value, c.index}, value, index));
            }
        }
    }
}

// Indices carried as floats are exact below 2^24 only: the entry points
// search in chunks, so the index stays right beyond.
TEST_P(Extremum, IndicesBeyondTwoToTheTwentyFour)
{
    const ExtremumFamily& ops = set().extremum;
    const std::size_t n = (std::size_t{1} << 24) + 64;
    std::mt19937 rng(5);
    Values x = uniformFloats(rng, n, 0.0f, 1.0f);
    x[(std::size_t{1} << 24) + 37] = 2.0f;
    x[(std::size_t{1} << 24) + 50] = 2.0f;
    x[(std::size_t{1} << 24) - 3] = -1.0f;
    x[(std::size_t{1} << 24) + 1] = -1.0f;
    // Each copy is 64 MB: a few offsets, the page after only.
    expectSequentialRule(ops, x, {0, 12, 28, 2}, {GuardSide::after});

    // A tie across the chunk border keeps the earlier index; a NaN that
    // starts the second chunk takes no part.
    x[(std::size_t{1} << 24) - 1] = 2.0f;
    x[std::size_t{1} << 24] = kNan;
    expectSequentialRule(ops, x, {8}, {GuardSide::after});
}

// The value-only kernels' fold, lane by lane, from a first element `offset`
// bytes past a 32-byte boundary.
float modelFold(const Values& x, std::size_t offset, bool max)
{
    const auto fold = [max](float acc, float v) { return max ? (acc > v ? acc : v) : (acc < v ? acc : v); };
    const std::size_t n = x.size();
    float lane[4] = {x[0], x[0], x[0], x[0]};
    const auto foldLanes = [&] { return fold(fold(lane[0], lane[2]), fold(lane[1], lane[3])); };
    const auto intoLanes = [&](std::size_t i) {
        for (int l = 0; l < 4; ++l)
            lane[l] = fold(lane[l], x[i + l]);
    };
    std::size_t i = 0;
    float result;
    if (offset % 4 != 0)
    {
        for (; n - i >= 4; i += 4)
            intoLanes(i);
        result = foldLanes();
    }
    else
    {
        const auto at = [offset](std::size_t k) { return offset + 4 * k; };
        for (; i < n && at(i) % 16 != 0; ++i)
            lane[0] = fold(lane[0], x[i]);
        if (i == n)
            return lane[0];
        if (at(i) % 32 == 16)
        {
            if (n - i < 4)
            {
                for (; i < n; ++i)
                    lane[0] = fold(lane[0], x[i]);
                return lane[0];
            }
            intoLanes(i);
            i += 4;
        }
        for (; n - i >= 16; i += 16)
        {
            float copies[4][4];
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l)
                    copies[k][l] = fold(lane[l], x[i + 4 * k + l]);
            for (int l = 0; l < 4; ++l)
                lane[l] = fold(fold(copies[0][l], copies[2][l]), fold(copies[1][l], copies[3][l]));
        }
        for (; n - i >= 4; i += 4)
            intoLanes(i);
        result = foldLanes();
    }
    for (; i < n; ++i)
        result = fold(result, x[i]);
    return result;
}

TEST_F(ExtremumAvx, ValueOnlyKernelsFollowTheFoldWithNanInEachPosition)
{
    std::mt19937 rng(9);
    for (int n = 1; n <= 70; ++n)
    {
        const Values clean = uniformFloats(rng, static_cast<std::size_t>(n));
        std::vector<Values> inputs{clean};
        for (int k = 0; k < n; ++k)
        {
            Values x = clean;
            x[static_cast<std::size_t>(k)] = kNan;
            inputs.push_back(x);
        }
        for (const Values& x : inputs)
        {
            for (std::size_t offset : allOffsets())
            {
                SCOPED_TRACE(testing::Message() << "length " << n << ", offset " << offset);
                const GuardedBuffer buffer = placedCopy(x, offset);
                float value = 0.0f;
                maxValueKernel_avx(buffer.as<float>(), n, &value);
                ASSERT_EQ(floatBits(value), floatBits(modelFold(x, offset, true)));
                minValueKernel_avx(buffer.as<float>(), n, &value);
                ASSERT_EQ(floatBits(value), floatBits(modelFold(x, offset, false)));
            }
        }
        // Without NaN the fold is the plain extreme.
        const GuardedBuffer buffer = placedCopy(clean, 8);
        float value = 0.0f;
        ASSERT_EQ(findMaxValueFloat_avx(buffer.as<float>(), n, &value), kernelOk);
        EXPECT_EQ(value, *std::max_element(clean.begin(), clean.end()));
        ASSERT_EQ(findMinValueFloat_avx(buffer.as<float>(), n, &value), kernelOk);
        EXPECT_EQ(value, *std::min_element(clean.begin(), clean.end()));
    }
}

TEST_P(Extremum, ValueOnlySearchAtAnyAlignmentAndWithoutIndex)
{
    const ExtremumFamily& ops = set().extremum;
    for (std::size_t offset : allOffsets())
    {
        const GuardedBuffer buffer = placedCopy(Values{1, 2, 3}, offset);
        float value = 0.0f;
        EXPECT_EQ(ops.findMaxValueFloat(buffer.as<float>(), 3, &value), kernelOk);
        EXPECT_EQ(value, 3.0f) << offset;
        // No index pointer: the value-only search.
        value = 0.0f;
        EXPECT_EQ(ops.findMax(buffer.as<float>(), 3, &value, nullptr), kernelOk);
        EXPECT_EQ(value, 3.0f) << offset;
        EXPECT_EQ(ops.findMin(buffer.as<float>(), 3, &value, nullptr), kernelOk);
        EXPECT_EQ(value, 1.0f) << offset;
    }
}

TEST_P(Extremum, DoubleAndInt16SiblingsGiveThePlainExtremes)
{
    const ExtremumFamily& ops = set().extremum;
    if (ops.maxValueDouble == nullptr)
        GTEST_SKIP() << "the " << set().name << " set has no double or 16-bit searches";
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> real(-1e6, 1e6);
    std::uniform_int_distribution<int> whole(-32768, 32767);
    for (int n = 1; n <= 70; ++n)
    {
        std::vector<double> d(static_cast<std::size_t>(n));
        for (double& v : d)
            v = real(rng);
        std::vector<std::int16_t> s(static_cast<std::size_t>(n));
        for (std::int16_t& v : s)
            v = static_cast<std::int16_t>(whole(rng));
        // The ends of the range, in turn at each end of the array.
        if (n >= 2)
        {
            s[static_cast<std::size_t>(n % 2 == 0 ? 0 : n - 1)] = 32767;
            s[static_cast<std::size_t>(n % 2 == 0 ? n - 1 : 0)] = -32768;
        }
        for (std::size_t offset : {0u, 2u, 4u, 8u, 14u, 16u, 24u, 30u})
        {
            SCOPED_TRACE(testing::Message() << "length " << n << ", offset " << offset);
            const GuardedBuffer doubles = placedCopy(d, offset);
            const GuardedBuffer shorts = placedCopy(s, offset);
            double dv = 0.0;
            ops.maxValueDouble(doubles.as<double>(), n, &dv);
            EXPECT_EQ(dv, *std::max_element(d.begin(), d.end()));
            ops.minValueDouble(doubles.as<double>(), n, &dv);
            EXPECT_EQ(dv, *std::min_element(d.begin(), d.end()));
            std::int16_t sv = 0;
            ops.maxValueInt16(shorts.as<std::int16_t>(), n, &sv);
            EXPECT_EQ(sv, *std::max_element(s.begin(), s.end()));
            ops.minValueInt16(shorts.as<std::int16_t>(), n, &sv);
            EXPECT_EQ(sv, *std::min_element(s.begin(), s.end()));
        }
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Extremum, extremum.findMax);
} // namespace
} // namespace extremumKernelsTest
