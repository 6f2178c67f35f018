// The SSE4 set's searches with index: up to 33 elements the sequential
// rule; from 34 the block search, whose lane fold decides where NaN meets
// the maximum. Against the sequential rule on data without NaN and against
// a model of the block search with NaN, at every byte offset within 16.

#include "kernels/sse4/Kernels.h"

#include "dsp/platform/CpuLevel.h"
#include "dsp/platform/CpuProbes.h"
#include "tests/kernels/ReductionTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace extremumSearchSse4Test
{
namespace
{
using Values = std::vector<float>;
const float kNan = std::numeric_limits<float>::quiet_NaN();

class ExtremumSearchSse4 : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        if (detectCpuLevel(kCpuLevelSse4) < kCpuLevelSse4)
            GTEST_SKIP() << "this processor does not run the sse4 set";
    }
};

struct Found
{
    float value;
    int index;
};

// x taken over best: strictly beyond it, ordered.
bool beyond(bool max, float x, float best)
{
    return max ? x > best : x < best;
}

Found sequential(bool max, const Values& x)
{
    Found found{x[0], 0};
    for (std::size_t i = 1; i < x.size(); ++i)
        if (beyond(max, x[i], found.value))
            found = {x[i], static_cast<int>(i)};
    return found;
}

// The fold acc = (acc > x) ? acc : x (<): a NaN x replaces acc, and the next
// x replaces a NaN acc.
float fold(bool max, float acc, float x)
{
    return beyond(max, acc, x) ? acc : x;
}

// The block search of an array whose first element lies `offset` bytes past
// a 16-byte boundary: the head to that boundary, blocks of 2048 in eight
// lanes, the index of the first element with the block result's bits, the
// tail of fewer than 8.
Found blockModel(bool max, const Values& x, std::size_t offset)
{
    const std::size_t n = x.size();
    Found found{x[0], 0};
    std::size_t i = 0;
    const std::size_t head = offset % 4 != 0 ? n : std::min(n, ((16 - offset % 16) % 16) / 4);
    for (; i < head; ++i)
        if (beyond(max, x[i], found.value))
            found = {x[i], static_cast<int>(i)};
    const std::size_t runEnd = n - (n - i) % 8;
    while (i < runEnd)
    {
        const std::size_t count = std::min<std::size_t>(2048, runEnd - i);
        float lanes[8];
        for (int j = 0; j < 8; ++j)
            lanes[j] = x[i + static_cast<std::size_t>(j)];
        for (std::size_t k = 8; k < count; ++k)
            lanes[k % 8] = fold(max, lanes[k % 8], x[i + k]);
        for (int j = 0; j < 4; ++j)
            lanes[j] = fold(max, lanes[j], lanes[j + 4]);
        lanes[0] = fold(max, lanes[0], lanes[2]);
        lanes[1] = fold(max, lanes[1], lanes[3]);
        const float m = fold(max, lanes[0], lanes[1]);
        if (beyond(max, m, found.value))
        {
            std::size_t k = 0;
            while (floatBits(x[i + k]) != floatBits(m))
                ++k;
            found = {m, static_cast<int>(i + k)};
        }
        i += count;
    }
    for (; i < n; ++i)
        if (beyond(max, x[i], found.value))
            found = {x[i], static_cast<int>(i)};
    return found;
}

::testing::AssertionResult sameFound(const Found& expected, float value, int index)
{
    const bool sameValue = floatBits(expected.value) == floatBits(value);
    if (sameValue && expected.index == index)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected.value << " at " << expected.index << ", got "
                                         << value << " at " << index;
}

Found search(bool max, const GuardedBuffer& buffer, int n)
{
    Found found{0.0f, -1};
    EXPECT_EQ((max ? findMax_sse4 : findMin_sse4)(buffer.as<float>(), n, &found.value, &found.index), kernelOk);
    EXPECT_TRUE(buffer.guardsIntact());
    return found;
}

std::vector<int> searchCounts()
{
    std::vector<int> counts;
    for (int n = 1; n <= 70; ++n)
        counts.push_back(n);
    for (int n : {2047, 2048, 2049, 4100})
        counts.push_back(n);
    return counts;
}

// Values from a small set, so that maxima repeat; no NaN, no zeros.
Values repeatingValues(std::mt19937& rng, int n)
{
    std::uniform_int_distribution<int> pick(1, 40);
    Values x(static_cast<std::size_t>(n));
    for (float& v : x)
        v = static_cast<float>(pick(rng)) * 0.25f - 5.0f;
    return x;
}

TEST_F(ExtremumSearchSse4, WithoutNanTheFirstIndexOfTheExtremeWins)
{
    std::mt19937 rng(58);
    for (int n : searchCounts())
    {
        const Values x = repeatingValues(rng, n);
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << ", offset " << offset);
            const GuardedBuffer buffer = placedCopy(x, offset);
            for (bool max : {true, false})
                ASSERT_TRUE(sameFound(sequential(max, x), search(max, buffer, n).value, search(max, buffer, n).index));
        }
    }
}

// NaN in one element in five: up to 33 elements the sequential rule still
// holds; from 34 the lanes of the blocks decide, as the model says.
TEST_F(ExtremumSearchSse4, WithNanTheBlocksFollowTheirLaneFold)
{
    std::mt19937 rng(59);
    std::uniform_int_distribution<int> nanPick(0, 4);
    for (int n : searchCounts())
    {
        Values x = repeatingValues(rng, n);
        for (std::size_t k = 1; k < x.size(); ++k)
            if (nanPick(rng) == 0)
                x[k] = kNan;
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << ", offset " << offset);
            const GuardedBuffer buffer = placedCopy(x, offset);
            for (bool max : {true, false})
            {
                const Found expected = n <= 33 ? sequential(max, x) : blockModel(max, x, offset);
                const Found got = search(max, buffer, n);
                ASSERT_TRUE(sameFound(expected, got.value, got.index)) << (max ? "max" : "min");
            }
        }
    }
}

TEST_F(ExtremumSearchSse4, KnownCases)
{
    Values example(40, 0.0f);
    example[0] = 1.0f;
    example[8] = 5.0f;
    example[16] = kNan;
    example[24] = 2.0f;
    Values firstAndThird(3 * 2048 + 16, -1.0f);
    firstAndThird[100] = firstAndThird[2 * 2048 + 300] = 7.0f;
    Values tailMaximum(4100, 1.0f);
    tailMaximum.back() = 3.0f;
    Values nanFirst(4100, 1.0f);
    nanFirst[0] = kNan;
    nanFirst[50] = 9.0f;
    const struct
    {
        const char* name;
        Values x;
        std::size_t offset;
        bool max;
        Found found;
    } cases[] = {
        {"the lane fold passes over a NaN's lane", example, 0, true, {2.0f, 24}},
        {"3 7 7", {3, 7, 7}, 0, true, {7.0f, 1}},
        {"2 -1 -1 5", {2, -1, -1, 5}, 4, false, {-1.0f, 1}},
        {"maxima in the first and third block", firstAndThird, 0, true, {7.0f, 100}},
        {"maximum in the tail", tailMaximum, 0, true, {3.0f, 4099}},
        {"maximum in the tail, head of 3", tailMaximum, 4, true, {3.0f, 4099}},
        {"NaN first, long", nanFirst, 0, true, {kNan, 0}},
        {"NaN first, long, minimum", nanFirst, 8, false, {kNan, 0}},
        {"NaN first, short", {kNan, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 0, true, {kNan, 0}},
        {"NaN first, short, off the grid", {kNan, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, true, {kNan, 0}},
        {"one element", {-3.5f}, 12, true, {-3.5f, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GuardedBuffer buffer = placedCopy(c.x, c.offset);
        const Found got = search(c.max, buffer, static_cast<int>(c.x.size()));
        EXPECT_TRUE(sameFound(c.found, got.value, got.index));
    }
}

// A null index pointer: the value alone, through the value-only search.
TEST_F(ExtremumSearchSse4, WithoutAnIndexPointerOnlyTheValueIsWritten)
{
    const Values x = {4.0f, 9.0f, 1.0f, 9.0f, -2.0f};
    float value = 0.0f;
    EXPECT_EQ(findMax_sse4(x.data(), 5, &value, nullptr), kernelOk);
    EXPECT_EQ(value, 9.0f);
    EXPECT_EQ(findMin_sse4(x.data(), 5, &value, nullptr), kernelOk);
    EXPECT_EQ(value, -2.0f);
    EXPECT_EQ(findMaxValue_sse4(nullptr, 0, &value), kernelNullPointer);
    EXPECT_EQ(findMinValue_sse4(x.data(), 0, &value), kernelBadLength);
}
} // namespace
} // namespace extremumSearchSse4Test
