#include "support/rhythm/HitRate.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(HitRate, DownbeatsWithin70Ms)
{
    const std::vector<double> barStarts{0.0, 2.0, 4.0, 6.0};
    // 50 ms early, 80 ms late, nothing near, 65 ms early.
    const std::vector<double> downbeats{-0.05, 2.08, 5.0, 5.935};
    EXPECT_DOUBLE_EQ(rhythm::downbeatHitRate(barStarts, downbeats), 0.5);
    EXPECT_DOUBLE_EQ(rhythm::downbeatHitRate(barStarts, barStarts), 1.0);
    EXPECT_DOUBLE_EQ(rhythm::downbeatHitRate(barStarts, std::vector<double>{}), 0.0);
    EXPECT_DOUBLE_EQ(rhythm::downbeatHitRate(std::vector<double>{}, downbeats), 0.0);
}

TEST(HitRate, ChordChangesNeedAMarkWithin50Ms)
{
    const std::vector<double> changes{1.0, 3.0, 5.0};
    // One mark may serve one change; a mark 60 ms away serves none.
    const std::vector<double> marks{0.75, 1.04, 3.06, 4.96, 5.25};
    EXPECT_DOUBLE_EQ(rhythm::chordChangeRecall(changes, marks), 2.0 / 3.0);
}
} // namespace
