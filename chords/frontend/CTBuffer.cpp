/*
 * Owns one zeroed float block and a table with a pointer to the start of each row in it.
 * Allocation, move assignment and destruction all drop the old storage through release, and a
 * moved-from buffer is left empty. The row and column counts stay 0 until both allocations have
 * succeeded.
 */
#include "chords/frontend/CTBuffer.h"

#include "dsp/platform/AlignedMemory.h"
#include "dsp/vectorops/VectorOps.h"

#include <cstdint>
#include <limits>
#include <new>
#include <utility>

namespace
{
constexpr int kPointerAlignment = 8;
// Rows start this many floats apart at least: a whole AVX vector, the widest
// any level loads.
constexpr int kRowAlignmentFloats = 8;
} // namespace

CTBuffer<float>::CTBuffer() = default;

CTBuffer<float>::~CTBuffer()
{
    release();
}

// The row pointers stay valid in the new object, as they address the heap block, which does not
// move.
CTBuffer<float>::CTBuffer(CTBuffer&& other) noexcept
    : m_values(std::exchange(other.m_values, nullptr)), m_rows(std::exchange(other.m_rows, nullptr)),
      m_numRows(std::exchange(other.m_numRows, 0)), m_numColumns(std::exchange(other.m_numColumns, 0))
{
}

CTBuffer<float>& CTBuffer<float>::operator=(CTBuffer&& other) noexcept
{
    if (this != &other)
    {
        release();
        m_values = std::exchange(other.m_values, nullptr);
        m_rows = std::exchange(other.m_rows, nullptr);
        m_numRows = std::exchange(other.m_numRows, 0);
        m_numColumns = std::exchange(other.m_numColumns, 0);
    }
    return *this;
}

void CTBuffer<float>::allocate(int numRows, int numColumns)
{
    release();
    const std::int64_t bytes = static_cast<std::int64_t>(numRows) * static_cast<std::int64_t>(sizeof(float*));
    // 3 rows of 10 columns get a stride of 16, 48 floats in all. A single row has no next row to
    // align, so it stays unpadded.
    const std::int64_t stride = numRows > 1 ? (static_cast<std::int64_t>(numColumns) + kRowAlignmentFloats - 1) /
                                                  kRowAlignmentFloats * kRowAlignmentFloats
                                            : numColumns;
    const std::int64_t floats = static_cast<std::int64_t>(numRows) * stride;
    // The products are formed in 64 bits, so they cannot wrap before this test, and the casts to
    // int below lose nothing.
    if (bytes < 0 || bytes > std::numeric_limits<int>::max() || floats < 0 || floats > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    m_values = vectorOps.allocFloats(static_cast<int>(floats));
    try
    {
        m_rows = static_cast<float**>(allocAligned(static_cast<int>(bytes), kPointerAlignment));
    }
    catch (...)
    {
        // The float block is already held here and would otherwise outlive the failed call.
        release();
        throw;
    }
    vectorOps.setZero(m_values, static_cast<int>(floats));
    for (int i = 0; i < numRows; ++i)
        m_rows[i] = m_values + i * stride;
    m_numRows = numRows;
    m_numColumns = numColumns;
}

void CTBuffer<float>::release() noexcept
{
    freeAligned(m_values);
    freeAligned(m_rows);
    m_values = nullptr;
    m_rows = nullptr;
    m_numRows = 0;
    m_numColumns = 0;
}
