/*
 * Checks a growing matrix of float rows, each with a time, through growth, resizing and moving.
 * One helper makes a row's values from its index and another recomputes them to compare, so tests
 * that use both must append rows in order from 0, with half the row index as the time. Growth is
 * followed through the reported capacity, and the contents are read back after it.
 */
#include "chords/frontend/CFrameMatrix.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace cFrameMatrixTest
{
namespace
{
// Row 2 with three columns is 200, 201, 202. Such small whole numbers are exact in a float, so the
// tests can compare with equality, and a misplaced row or column shows up as a different value.
std::vector<float> rowValues(int row, int columns)
{
    std::vector<float> values(columns);
    for (int c = 0; c < columns; ++c)
        values[c] = static_cast<float>(row * 100 + c);
    return values;
}

void expectRows(const CFrameMatrix& m, int rows, int columns)
{
    // A failed ASSERT returns from this helper only: it keeps the loop from reading rows that do
    // not exist, but the calling test goes on.
    ASSERT_EQ(m.getNumRows(), rows);
    for (int r = 0; r < rows; ++r)
    {
        const std::vector<float> expected = rowValues(r, columns);
        for (int c = 0; c < columns; ++c)
            EXPECT_EQ(m.getRow(r)[c], expected[c]) << "row " << r << " column " << c;
        EXPECT_EQ(m.getTime(r), 0.5f * static_cast<float>(r)) << "row " << r;
    }
}
} // namespace

TEST(CFrameMatrix, GrowsBeforeTheRowThatWouldFillItAndKeepsEverything)
{
    for (int columns : {1, 3, 24})
    {
        CFrameMatrix m;
        m.resize(4, 4, columns);
        // Growth comes when the new row would use the last free place: with capacity 4, the append
        // of row 3 raises it to 8, and the append of row 7 raises it to 12.
        const int capacities[] = {4, 4, 4, 8, 8, 8, 8, 12, 12};
        for (int r = 0; r < 9; ++r)
        {
            m.appendRow(rowValues(r, columns).data(), 0.5f * static_cast<float>(r));
            EXPECT_EQ(m.getCapacity(), capacities[r]) << "columns " << columns << " after row " << r;
        }
        expectRows(m, 9, columns);
    }
}

TEST(CFrameMatrix, OneColumnKeepsItsValuesContiguous)
{
    CFrameMatrix m;
    m.resize(2, 2, 1);
    for (int r = 0; r < 5; ++r)
        m.appendRow(rowValues(r, 1).data(), 0.5f * static_cast<float>(r));
    // Taken after the last append, because growing may move the storage and leave an earlier
    // pointer dangling.
    const float* first = m.getRow(0);
    for (int r = 0; r < 5; ++r)
    {
        EXPECT_EQ(m.getRow(r), first + r);
        EXPECT_EQ(first[r], static_cast<float>(r * 100));
    }
}

// Capacity 0 or a grow step of 0 must still leave room for every appended
// row (the sanitizer build catches a write past the end).
TEST(CFrameMatrix, ZeroCapacityOrGrowStepStillMakesRoom)
{
    struct Case
    {
        int capacity;
        int growStep;
        int columns;
    };
    // With {1, 0, 3} the very first row already fills the matrix, so it has to grow although the
    // step is 0; the last case does the same with a negative step.
    const Case cases[] = {{0, 0, 3}, {0, 1, 3}, {1, 0, 3}, {2, 0, 3}, {0, 0, 1}, {1, 0, 1}, {0, -2, 5}};
    for (const Case& c : cases)
    {
        CFrameMatrix m;
        m.resize(c.capacity, c.growStep, c.columns);
        for (int r = 0; r < 10; ++r)
        {
            m.appendRow(rowValues(r, c.columns).data(), 0.5f * static_cast<float>(r));
            EXPECT_GE(m.getCapacity(), m.getNumRows());
        }
        expectRows(m, 10, c.columns);
    }

    // A matrix that was never given a size accepts a null row, still counts it and keeps its time.
    CFrameMatrix neverResized;
    neverResized.appendRow(nullptr, 0.0f);
    EXPECT_EQ(neverResized.getNumRows(), 1);
    EXPECT_EQ(neverResized.getTime(0), 0.0f);
}

TEST(CFrameMatrix, ResizeDropsRowsAndZeroesStorage)
{
    CFrameMatrix m;
    m.resize(3, 1, 2);
    // Stores 700 and 701 with time 1, all nonzero, so anything left over after the second resize
    // would be seen.
    m.appendRow(rowValues(7, 2).data(), 1.0f);
    m.resize(3, 1, 2);
    EXPECT_EQ(m.getNumRows(), 0);
    EXPECT_EQ(m.getCapacity(), 3);
    // Reads up to the capacity although the matrix holds no rows: the whole storage must be zero,
    // not just the part in use.
    for (int r = 0; r < 3; ++r)
    {
        EXPECT_EQ(m.getRow(r)[0], 0.0f);
        EXPECT_EQ(m.getRow(r)[1], 0.0f);
        EXPECT_EQ(m.getTime(r), 0.0f);
    }
}

TEST(CFrameMatrix, MovingTakesOverTheRows)
{
    CFrameMatrix source;
    source.resize(2, 2, 3);
    for (int r = 0; r < 3; ++r)
        source.appendRow(rowValues(r, 3).data(), 0.5f * static_cast<float>(r));
    CFrameMatrix cache;
    // The target starts with another capacity and 24 columns; the assignment must replace its
    // shape along with its rows, or the three-column check fails.
    cache.resize(1, 1, 24);
    cache = std::move(source);
    expectRows(cache, 3, 3);
    EXPECT_EQ(source.getNumRows(), 0);

    CFrameMatrix moved(std::move(cache));
    expectRows(moved, 3, 3);
    EXPECT_EQ(cache.getNumRows(), 0);
}

} // namespace cFrameMatrixTest
