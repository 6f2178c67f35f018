#pragma once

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
    virtual ~Vector();

    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;

    // Replaces the contents with count zeros from the table's float
    // allocator; count 0 leaves the vector empty. Raises std::bad_alloc.
    void allocate(int count);

    int getSize() const noexcept { return m_size; }
    float* getData() const noexcept { return m_data; }
    float& operator[](int i) noexcept { return m_data[i]; }
    float operator[](int i) const noexcept { return m_data[i]; }

protected:
    Vector(float* data, int size) noexcept : m_size(size), m_data(data) {}

private:
    void reset() noexcept;

    int m_size = 0;
    float* m_data = nullptr;
    bool m_owned = false;
};

// A window of size floats starting at data; never frees them.
class Vector<float>::Section : public Vector<float>
{
public:
    Section(float* data, int size) noexcept : Vector(data, size) {}
};
