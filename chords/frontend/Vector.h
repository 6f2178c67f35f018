#pragma once

#include "dsp/buffers/FloatArray.h"

template <typename T>
class Vector;

// A float vector that owns its floats or, as a Section, looks at someone
// else's: the magnitude spectrum, a band's stretch of it, part of a row.
template <>
class Vector<float>
{
public:
    class Section;

    Vector() = default;
    virtual ~Vector() = default;

    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    // Replaces the contents with count zeros from the table's float
    // allocator; count 0 leaves the vector empty. Raises std::bad_alloc.
    void allocate(int count) { m_array.allocate(count); }

    int getSize() const noexcept { return m_array.size; }
    float* getData() const noexcept { return m_array.data; }
    float& operator[](int i) noexcept { return m_array.data[i]; }
    float operator[](int i) const noexcept { return m_array.data[i]; }

protected:
    Vector(float* data, int size) noexcept : m_array(data, size) {}

private:
    FloatArray m_array;
};

// A window of size floats starting at data; never frees them.
class Vector<float>::Section : public Vector<float>
{
public:
    Section(float* data, int size) noexcept : Vector(data, size) {}
};
