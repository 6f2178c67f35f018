/*
 * Tests small numeric helpers on raw arrays: evenly spaced values, the minimum with its index,
 * sorting that carries indices along, and two counts over sample channels. Cases with hand-worked
 * results come first, and for sorting and counting they are followed by random data checked
 * against a simple definition. The generators have fixed seeds, so a failure can be repeated.
 */
#include "dsp/base/NumericHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

TEST(NumericHelpers, Linspace)
{
    struct Case
    {
        int n;
        float a;
        float b;
        bool endpoint;
        std::vector<float> expected;
    };
    // With the endpoint the step is (b - a) / (n - 1), without it (b - a) / n, so five points with
    // and four points without both step by 0.25. A single point is a itself, which avoids a
    // division by zero, and an n of 0 or less writes nothing.
    const std::vector<Case> cases = {
        {5, 0.0f, 1.0f, true, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {4, 0.0f, 1.0f, false, {0.0f, 0.25f, 0.5f, 0.75f}},
        {3, 1.0f, 0.0f, false, {1.0f, 1.0f - 1.0f / 3.0f, 1.0f - 2.0f / 3.0f}},
        {1, 2.0f, 7.0f, true, {2.0f}},
        {1, 2.0f, 7.0f, false, {2.0f}},
        {0, 2.0f, 7.0f, true, {}},
        {-3, 2.0f, 7.0f, true, {}},
    };
    for (const Case& c : cases)
    {
        // The buffer is longer than any case and filled with a marker, so a write past the n
        // requested values can be seen.
        std::vector<float> out(8, -99.0f);
        linspace(out.data(), c.n, c.a, c.b, c.endpoint);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << "n " << c.n << " i " << i;
        // The first element behind the expected values must still hold the marker; for n of 0 or
        // -3 that is element 0.
        EXPECT_EQ(out[c.expected.size()], -99.0f) << "n " << c.n;
    }

    // The tuning grid: -0.50, -0.49, ..., 0.49.
    std::vector<float> grid(100);
    // Leaving out the endpoint makes the step exactly 1 / 100; with it the step would be 1 / 99
    // and the grid would miss the hundredths.
    linspace(grid.data(), 100, -0.5f, 0.5f, false);
    for (int i = 0; i < 100; ++i)
        EXPECT_NEAR(grid[i], -0.5 + 0.01 * i, 1e-6) << i;
    // The start has to be exact, not just near, as no step has been added to it yet.
    EXPECT_EQ(grid[0], -0.5f);
}

TEST(NumericHelpers, LinspaceInt)
{
    // The step itself is cut to an integer towards zero, not each value. From 0 to 10 in four
    // points it is 10 / 3 = 3, so the last value is 9 and the end is missed; without the endpoint
    // it is 10 / 4 = 2. From 5 down to 0 in three points -2.5 becomes -2, giving 5, 3, 1.
    struct Case
    {
        int n;
        int start;
        int end;
        bool endpoint;
        std::vector<int> expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {5, 0, 4, true, {0, 1, 2, 3, 4}},
        {1, 3, 9, true, {3}},
        {4, 0, 10, true, {0, 3, 6, 9}},
        {4, 0, 10, false, {0, 2, 4, 6}},
        {3, 5, 0, true, {5, 3, 1}},
        {0, 0, 4, true, {}},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        std::vector<int> out(8, -99);
        linspaceInt(out.data(), c.n, c.start, c.end, c.endpoint);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(out[i], c.expected[i]) << "n " << c.n << " i " << i;
        EXPECT_EQ(out[c.expected.size()], -99) << "n " << c.n;
    }
}

TEST(NumericHelpers, FindMinimumTakesTheFirstSmallest)
{
    struct Case
    {
        std::vector<float> x;
        float minimum;
        int index;
    };
    // With equal minima the lower index wins, so {3, 1, 1} gives 1. Empty input gives the minimum
    // 0 and the index -1, so the index is what tells it from a real minimum of 0.
    const std::vector<Case> cases = {
        {{3.0f, 1.0f, 1.0f}, 1.0f, 1},
        {{-2.0f, 5.0f, -2.0f}, -2.0f, 0},
        {{4.0f, 3.0f, 2.0f, -1.0f}, -1.0f, 3},
        {{}, 0.0f, -1},
    };
    for (const Case& c : cases)
    {
        // Both outputs start with values no case expects, which shows that they are written even
        // for empty input.
        float minimum = 99.0f;
        int index = 99;
        findMinimum(c.x.data(), static_cast<int>(c.x.size()), minimum, index);
        EXPECT_EQ(minimum, c.minimum);
        EXPECT_EQ(index, c.index);
    }
}

TEST(NumericHelpers, SortMovesIndicesWithValues)
{
    float values[] = {0.2f, 0.5f, 0.5f};
    int indices[] = {0, 1, 2};
    // The last argument is the direction: 1 sorts descending, and 0, used further down, ascending
    // in spite of the function's name.
    sortDescendingWithIndex(values, indices, 3, 1);
    EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{0.5f, 0.5f, 0.2f}));
    // The two values of 0.5 keep their order, index 1 before index 2.
    EXPECT_EQ(std::vector<int>(indices, indices + 3), (std::vector<int>{1, 2, 0}));

    // Random arrays: ordered either way, and every index still names its value.
    std::mt19937 rng(11);
    // Only ten different values for forty elements, so the arrays are full of ties.
    std::uniform_int_distribution<int> dist(0, 9);
    for (int order : {1, 0})
    {
        std::vector<float> original(40);
        for (float& v : original)
            v = static_cast<float>(dist(rng));
        std::vector<float> sorted = original;
        std::vector<int> positions(40);
        for (int i = 0; i < 40; ++i)
            positions[i] = i;
        sortDescendingWithIndex(sorted.data(), positions.data(), 40, order);
        if (order == 1)
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), std::greater<float>()));
        else
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
        // Sorted, the indices must read 0 to 39 again, which proves that none was lost or doubled.
        // Checking the values alone would miss this, since two tied elements could name the same
        // index.
        std::vector<int> seen = positions;
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < 40; ++i)
        {
            EXPECT_EQ(seen[i], i);
            EXPECT_EQ(sorted[i], original[positions[i]]);
        }
    }
}

TEST(NumericHelpers, CountNonFiniteCountsNaNAndInfinitiesOfEveryChannelWithinTheFrames)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float left[] = {0.0f, nan, -inf, 1.0e30f, std::numeric_limits<float>::max(), -0.0f, nan};
    const float right[] = {inf, 1.0f, std::numeric_limits<float>::denorm_min(), 2.0f, 3.0f, 4.0f, inf};
    const float* channels[] = {left, right};

    // The left channel has three (NaN, minus infinity, NaN) and the right two infinities. Very
    // large, denormal and negative zero samples are finite and do not count.
    EXPECT_EQ(countNonFinite(channels, 2, 7), 5);
    EXPECT_EQ(countNonFinite(channels, 2, 6), 3); // the last frame is not read
    EXPECT_EQ(countNonFinite(channels, 1, 7), 3);
    EXPECT_EQ(countNonFinite(channels, 2, 0), 0);
    // A negative number of frames counts as none.
    EXPECT_EQ(countNonFinite(channels, 2, -1), 0);
}

// Above the limit in magnitude, of either sign, and finite: an infinity is
// counted as one that is not finite, not twice.
TEST(NumericHelpers, CountFiniteAboveCountsLargeSamplesOfEitherSignWithinTheFrames)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float limit = 4.0f;
    // The limit itself, in both signs, sits next to the nearest float beyond it, so a comparison
    // with >= instead of > would change the count.
    const float left[] = {limit, std::nextafter(limit, inf), -5.0f, nan, -inf, std::numeric_limits<float>::max()};
    const float right[] = {-limit, -std::nextafter(limit, inf), 0.0f, 1.0e30f, inf, 3.0f};
    const float* channels[] = {left, right};

    // Three on the left (just above 4, -5 and the largest float) and two on the right (just below
    // -4 and 1e30).
    EXPECT_EQ(countFiniteAbove(channels, 2, 6, limit), 5);
    EXPECT_EQ(countFiniteAbove(channels, 2, 5, limit), 4); // the last frame is not read
    EXPECT_EQ(countFiniteAbove(channels, 1, 6, limit), 3);
    EXPECT_EQ(countFiniteAbove(channels, 2, 0, limit), 0);
    EXPECT_EQ(countFiniteAbove(channels, 2, -1, limit), 0);
}

// Both counts against their definitions over channels long enough for the
// grouped path and its rest, with every kind of special value, for limits of
// every kind.
TEST(NumericHelpers, SampleCountsMatchTheirDefinitionsForEveryLengthAndLimit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {0.0f,
                              -0.0f,
                              inf,
                              -inf,
                              std::numeric_limits<float>::quiet_NaN(),
                              -std::numeric_limits<float>::quiet_NaN(),
                              std::bit_cast<float>(0x7FFFFFFFu),
                              std::bit_cast<float>(0xFFFFFFFFu),
                              std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::denorm_min(),
                              1.0f,
                              -4.0f};
    std::mt19937 random(11);
    // Twelve specials give picks from 0 to 23. Those below 12 name a special value and the rest
    // draw a uniform one, so about half of the samples are special.
    std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(specials)) - 1);
    std::uniform_real_distribution<float> uniform(-8.0f, 8.0f);
    std::vector<float> left(45), right(45);
    for (std::vector<float>* channel : {&left, &right})
        for (float& x : *channel)
        {
            const int k = pick(random);
            x = k < static_cast<int>(std::size(specials)) ? specials[k] : uniform(random);
        }
    const float* channels[] = {left.data(), right.data()};
    // Counts one sample at a time with std::count_if, so it shares no grouping with the functions
    // under test.
    const auto reference = [&](int numOfChannels, int frames, auto predicate) {
        std::int64_t count = 0;
        for (int c = 0; c < numOfChannels; ++c)
            count += std::count_if(channels[c], channels[c] + frames, predicate);
        return count;
    };
    // Limits at the edges of the comparison: a negative one counts every finite sample, while NaN,
    // infinity and the largest float count none. Zero of either sign counts the denormal but not
    // the zeros.
    const float limits[] = {4.0f,
                            0.0f,
                            -0.0f,
                            -1.0f,
                            std::numeric_limits<float>::quiet_NaN(),
                            inf,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min()};
    // Each length from 0 to 45 is tried, so a group of samples may end at any position and leave
    // any rest behind it.
    for (int channelsUsed = 1; channelsUsed <= 2; ++channelsUsed)
        for (int frames = 0; frames <= static_cast<int>(left.size()); ++frames)
        {
            SCOPED_TRACE(testing::Message() << channelsUsed << " channels, " << frames << " frames");
            EXPECT_EQ(countNonFinite(channels, channelsUsed, frames),
                      reference(channelsUsed, frames, [](float x) { return !std::isfinite(x); }));
            for (const float limit : limits)
                EXPECT_EQ(countFiniteAbove(channels, channelsUsed, frames, limit),
                          reference(channelsUsed, frames,
                                    [limit](float x) { return std::isfinite(x) && std::fabs(x) > limit; }))
                    << "limit " << limit;
        }
}
