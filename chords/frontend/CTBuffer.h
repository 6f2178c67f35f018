#pragma once

template <typename T>
class CTBuffer;

// A two-dimensional float buffer: rows of equal length in one aligned block,
// each starting on a whole vector so that the vector operations can use it
// directly. One allocation however many rows.
template <>
class CTBuffer<float>
{
public:
    CTBuffer();
    virtual ~CTBuffer();

    CTBuffer(const CTBuffer&) = delete;
    CTBuffer& operator=(const CTBuffer&) = delete;
    CTBuffer(CTBuffer&& other) noexcept;
    CTBuffer& operator=(CTBuffer&& other) noexcept;

    // Replaces the contents with numRows zeroed rows of numColumns floats.
    // Raises std::bad_alloc, leaving the buffer empty.
    void allocate(int numRows, int numColumns);

    // Frees every row and leaves the buffer empty.
    void release() noexcept;

    float* getRow(int i) const noexcept { return m_rows[i]; }
    int getNumRows() const noexcept { return m_numRows; }
    int getNumColumns() const noexcept { return m_numColumns; }

private:
    float* m_values = nullptr;
    float** m_rows = nullptr;
    int m_numRows = 0;
    int m_numColumns = 0;
};
