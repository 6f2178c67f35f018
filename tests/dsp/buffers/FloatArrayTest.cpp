#include "dsp/buffers/FloatArray.h"

#include <gtest/gtest.h>

#include <new>
#include <utility>
#include <vector>

TEST(FloatArray, AllocateGivesOwnedZeros)
{
    FloatArray a;
    a.allocate(7);
    ASSERT_EQ(a.size, 7);
    EXPECT_TRUE(a.owned);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(a[i], 0.0f);
    a.allocate(0);
    EXPECT_EQ(a.size, 0);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_FALSE(a.owned);
    EXPECT_THROW(a.allocate(-1), std::bad_alloc);
    EXPECT_EQ(a.data, nullptr);
}

// The uncleared form owns and sizes its floats as allocate does, replacing
// what the record held; its values are the caller's to write.
TEST(FloatArray, AllocateUnclearedOwnsAndReplaces)
{
    FloatArray a;
    a.allocate(3);
    a.allocateUncleared(5);
    ASSERT_EQ(a.size, 5);
    ASSERT_NE(a.data, nullptr);
    EXPECT_TRUE(a.owned);
    for (int i = 0; i < 5; ++i)
        a[i] = static_cast<float>(i);
    EXPECT_EQ(a.getSum(), 10.0f);
    a.allocateUncleared(0);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_FALSE(a.owned);
    EXPECT_THROW(a.allocateUncleared(-1), std::bad_alloc);
    EXPECT_EQ(a.size, 0);
}

// A view over someone else's floats must not free them (the sanitizer build
// reports it if it does); a move hands the ownership over.
TEST(FloatArray, ViewsNeverFreeAndMovesHandOverOwnership)
{
    float local[3] = {1.0f, 2.0f, 3.0f};
    {
        FloatArray view(local, 3);
        EXPECT_FALSE(view.owned);
        EXPECT_EQ(view.getSum(), 6.0f);
    }
    FloatArray a;
    a.allocate(5);
    float* p = a.data;
    FloatArray b(std::move(a));
    EXPECT_EQ(b.data, p);
    EXPECT_TRUE(b.owned);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_FALSE(a.owned);
    std::vector<FloatArray> rows(3);
    rows[1] = std::move(b);
    EXPECT_EQ(rows[1].data, p);
}

// The sum runs in index order in float; most cases round differently in any
// other order or grouping.
TEST(FloatArray, GetSumAddsInIndexOrder)
{
    const std::vector<std::vector<float>> cases = {
        {},
        {2.5f},
        {1.0f, 1.0f, 1.0f, 16777216.0f},
        {1.0f, 1.0f, 1.0f, 16777216.0f, 1.0f, 1.0f, 1.0f},
        {16777216.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 1e8f, -1e8f, 0.7f, 0.8f, 0.9f},
    };
    for (const std::vector<float>& values : cases)
    {
        std::vector<float> copy = values;
        FloatArray a(copy.data(), static_cast<int>(copy.size()));
        float expected = 0.0f;
        for (float x : values)
            expected += x;
        EXPECT_EQ(a.getSum(), expected) << values.size();
    }
}
