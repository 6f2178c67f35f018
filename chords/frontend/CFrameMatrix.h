#pragma once

#include "chords/frontend/CTBuffer.h"

// A growable matrix of float rows with one time stamp per row. A one-column
// matrix keeps its values contiguous in a single row; otherwise each row is
// its own aligned array. Rows are appended with appendRow.
class CFrameMatrix
{
public:
    CFrameMatrix() = default;

    CFrameMatrix(const CFrameMatrix&) = delete;
    CFrameMatrix& operator=(const CFrameMatrix&) = delete;
    CFrameMatrix(CFrameMatrix&& other) noexcept;
    CFrameMatrix& operator=(CFrameMatrix&& other) noexcept;

    // Drops every row and makes room for capacity zeroed rows of numColumns
    // values; a full matrix grows by growStep rows. Raises std::bad_alloc,
    // leaving the matrix as it was.
    void resize(int capacity, int growStep, int numColumns);

    // Grows the matrix when the next row would leave no free row behind it,
    // keeping every row and time stamp. Raises std::bad_alloc, leaving the
    // matrix as it was.
    void reserveRow();

    // Appends numColumns values and their time stamp.
    void appendRow(const float* values, float time);

    float* getRow(int i) noexcept;
    const float* getRow(int i) const noexcept;
    float getTime(int i) const noexcept { return m_times.getRow(0)[i]; }

    int getNumRows() const noexcept { return m_numRows; }
    int getNumColumns() const noexcept { return m_numColumns; }
    int getCapacity() const noexcept { return m_capacity; }

private:
    static void allocateStorage(CTBuffer<float>& values, CTBuffer<float>& times, int capacity, int numColumns);

    CTBuffer<float> m_values;
    CTBuffer<float> m_times;
    int m_growStep = 0;
    int m_capacity = 0;
    int m_numRows = 0;
    int m_numColumns = 0;
};
