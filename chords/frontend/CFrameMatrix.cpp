/*
 * Stores rows of floats with a parallel time stamp for each, in a layout chosen by the column
 * count, on which allocateStorage and getRow must agree. resize comes first, since it sets the
 * column count that appendRow copies by. appendRow then makes room through reserveRow, writes the
 * row and its time, and counts the row last.
 */
#include "chords/frontend/CFrameMatrix.h"

#include <algorithm>
#include <utility>

// Zeroing the source's counts keeps it from claiming rows whose buffers have moved away.
CFrameMatrix::CFrameMatrix(CFrameMatrix&& other) noexcept
    : m_values(std::move(other.m_values)), m_times(std::move(other.m_times)),
      m_growStep(std::exchange(other.m_growStep, 0)), m_capacity(std::exchange(other.m_capacity, 0)),
      m_numRows(std::exchange(other.m_numRows, 0)), m_numColumns(std::exchange(other.m_numColumns, 0))
{
}

CFrameMatrix& CFrameMatrix::operator=(CFrameMatrix&& other) noexcept
{
    if (this != &other)
    {
        m_values = std::move(other.m_values);
        m_times = std::move(other.m_times);
        m_growStep = std::exchange(other.m_growStep, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_numRows = std::exchange(other.m_numRows, 0);
        m_numColumns = std::exchange(other.m_numColumns, 0);
    }
    return *this;
}

void CFrameMatrix::allocateStorage(CTBuffer<float>& values, CTBuffer<float>& times, int capacity, int numColumns)
{
    // With one column, row i is element i of a single row, so the capacity becomes the width.
    if (numColumns == 1)
        values.allocate(1, capacity);
    else
        values.allocate(capacity, numColumns);
    times.allocate(1, capacity);
}

void CFrameMatrix::resize(int capacity, int growStep, int numColumns)
{
    CTBuffer<float> values;
    CTBuffer<float> times;
    allocateStorage(values, times, capacity, numColumns);
    m_values = std::move(values);
    m_times = std::move(times);
    m_capacity = capacity;
    m_growStep = growStep;
    m_numColumns = numColumns;
    m_numRows = 0;
}

// The new storage is filled before the old one is given up, so a failed
// allocation loses nothing. A grow step below one still grows by one row, so
// that the row about to be written always fits.
void CFrameMatrix::reserveRow()
{
    // With capacity 4, grow step 2 and 3 rows held, 3 + 1 is not below 4, so the capacity becomes
    // 6 although the fourth row would still fit.
    if (m_numRows + 1 < m_capacity)
        return;
    const int capacity = m_capacity + std::max(m_growStep, 1);
    CTBuffer<float> values;
    CTBuffer<float> times;
    allocateStorage(values, times, capacity, m_numColumns);
    if (m_numRows > 0)
    {
        if (m_numColumns == 1)
            std::copy_n(m_values.getRow(0), m_numRows, values.getRow(0));
        else
            for (int i = 0; i < m_numRows; ++i)
                std::copy_n(m_values.getRow(i), m_numColumns, values.getRow(i));
        std::copy_n(m_times.getRow(0), m_numRows, times.getRow(0));
    }
    m_values = std::move(values);
    m_times = std::move(times);
    m_capacity = capacity;
}

void CFrameMatrix::appendRow(const float* values, float time)
{
    // Growth releases the old storage, so values must not point into this matrix, and pointers
    // from earlier getRow calls go stale.
    reserveRow();
    std::copy_n(values, m_numColumns, getRow(m_numRows));
    m_times.getRow(0)[m_numRows] = time;
    ++m_numRows;
}

float* CFrameMatrix::getRow(int i) noexcept
{
    return m_numColumns == 1 ? m_values.getRow(0) + i : m_values.getRow(i);
}

const float* CFrameMatrix::getRow(int i) const noexcept
{
    return m_numColumns == 1 ? m_values.getRow(0) + i : m_values.getRow(i);
}
