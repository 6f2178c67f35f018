#include "chords/frontend/CTBuffer.h"

#include "dsp/VectorOps.h"
#include "dsp/platform/AlignedMemory.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace
{
constexpr int kPointerAlignment = 8;
}

CTBuffer<float>::CTBuffer() = default;

CTBuffer<float>::~CTBuffer()
{
    release();
}

CTBuffer<float>::CTBuffer(CTBuffer&& other) noexcept
    : m_rows(std::exchange(other.m_rows, nullptr)),
      m_numRows(std::exchange(other.m_numRows, 0)),
      m_numColumns(std::exchange(other.m_numColumns, 0))
{
}

CTBuffer<float>& CTBuffer<float>::operator=(CTBuffer&& other) noexcept
{
    if (this != &other)
    {
        release();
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
    if (bytes < 0 || bytes > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    m_rows = static_cast<float**>(allocAligned(static_cast<int>(bytes), kPointerAlignment));
    std::memset(m_rows, 0, static_cast<std::size_t>(bytes));
    m_numRows = numRows;
    m_numColumns = numColumns;
    try
    {
        for (int i = 0; i < numRows; ++i)
        {
            m_rows[i] = vectorOps.allocFloats(numColumns);
            if (m_rows[i] == nullptr)
                throw std::bad_alloc();
            vectorOps.setZero(m_rows[i], numColumns);
        }
    }
    catch (...)
    {
        release();
        throw;
    }
}

void CTBuffer<float>::release() noexcept
{
    if (m_rows != nullptr)
    {
        for (int i = 0; i < m_numRows; ++i)
            freeAligned(m_rows[i]);
        freeAligned(m_rows);
    }
    m_rows = nullptr;
    m_numRows = 0;
    m_numColumns = 0;
}
