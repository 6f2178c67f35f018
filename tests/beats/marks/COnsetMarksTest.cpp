/*
 * Checks an onset list that can show a filtered view of its marks. Setting a threshold fixes which
 * marks the count and the position lookup see, while values and the last position still come from
 * the full list. The view stays as it was until the threshold is set again.
 */
#include "beats/base/StatusCodes.h"
#include "beats/marks/COnsetMarks.h"

#include <gtest/gtest.h>

namespace cOnsetMarksTest
{
TEST(COnsetMarks, WithoutAThresholdItIsAPlainList)
{
    COnsetMarks list;
    ASSERT_EQ(list.addOnset(100, 0.5f), kBeatSuccess);
    ASSERT_EQ(list.addOnset(200, 0.1f), kBeatSuccess);
    EXPECT_EQ(list.getNumOfMarks(), 2);
    EXPECT_EQ(list.getPosition(1), 200);
    EXPECT_EQ(list.getPosition(2), -1);
    EXPECT_EQ(list.getPosition(-1), -1);
}

TEST(COnsetMarks, TheViewIsASnapshotOfTheMarksStrictlyAboveTheThreshold)
{
    COnsetMarks list;
    const float values[] = {0.2f, 0.5f, 0.3f, 0.9f, 0.3f, 0.1f};
    for (int k = 0; k < 6; ++k)
        ASSERT_EQ(list.addOnset(100 * k, values[k]), kBeatSuccess);

    // Only 0.5 and 0.9 pass; both marks of exactly 0.3 stay out.
    ASSERT_EQ(list.setThreshold(0.3f), kBeatSuccess);
    EXPECT_EQ(list.getNumOfMarks(), 2);
    EXPECT_EQ(list.getPosition(0), 100);
    EXPECT_EQ(list.getPosition(1), 300);
    EXPECT_EQ(list.getPosition(2), -1);
    // getValue and getLastPosition read the list itself, by raw index.
    EXPECT_EQ(list.getValue(0), 0.2f);
    EXPECT_EQ(list.getValue(5), 0.1f);
    EXPECT_EQ(list.getLastPosition(), 500);
    // A negative index reads the list as well.
    EXPECT_EQ(list.getPosition(-1), -1);

    // Later changes do not enter the view.
    ASSERT_EQ(list.addOnset(600, 1.0f), kBeatSuccess);
    // Raises a hidden mark and lowers a visible one, so a live filter would give other positions.
    ASSERT_EQ(list.setValue(0, 1.0f), kBeatSuccess);
    ASSERT_EQ(list.setValue(1, 0.0f), kBeatSuccess);
    EXPECT_EQ(list.getNumOfMarks(), 2);
    EXPECT_EQ(list.getPosition(0), 100);

    // A new threshold takes a new snapshot.
    ASSERT_EQ(list.setThreshold(0.3f), kBeatSuccess);
    // Marks 0, 3 and 6 now hold 1.0, 0.9 and 1.0, while mark 1 has dropped out.
    EXPECT_EQ(list.getNumOfMarks(), 3);
    EXPECT_EQ(list.getPosition(0), 0);
    EXPECT_EQ(list.getPosition(1), 300);
    EXPECT_EQ(list.getPosition(2), 600);
    // The highest values equal the threshold, so nothing is above it.
    ASSERT_EQ(list.setThreshold(1.0f), kBeatSuccess);
    EXPECT_EQ(list.getNumOfMarks(), 0);
    EXPECT_EQ(list.getPosition(0), -1);
}

TEST(COnsetMarks, APlainListIgnoresTheThreshold)
{
    CBeatMarks list;
    ASSERT_EQ(list.addOnset(100, 0.5f), kBeatSuccess);
    // The call succeeds without filtering: the 0.5 mark stays visible below 1.0.
    EXPECT_EQ(list.setThreshold(1.0f), kBeatSuccess);
    EXPECT_EQ(list.getNumOfMarks(), 1);
    EXPECT_EQ(list.getPosition(0), 100);
}

} // namespace cOnsetMarksTest
