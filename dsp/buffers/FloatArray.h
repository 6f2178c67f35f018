#pragma once

// A plain float array record: a count, the floats and whether this record
// frees them. A default record is empty and owns nothing; a view built over
// someone else's floats never frees them.
struct FloatArray
{
    int size = 0;
    float* data = nullptr;
    bool owned = false;

    FloatArray() = default;
    FloatArray(float* viewData, int viewSize) noexcept : size(viewSize), data(viewData) {}
    ~FloatArray() { reset(); }

    FloatArray(const FloatArray&) = delete;
    FloatArray& operator=(const FloatArray&) = delete;
    FloatArray(FloatArray&& other) noexcept;
    FloatArray& operator=(FloatArray&& other) noexcept;

    // Frees the floats when owned and leaves the record empty.
    void reset() noexcept;

    // Replaces the contents with count zeros from the table's float
    // allocator; count 0 leaves the record empty. Raises std::bad_alloc.
    void allocate(int count);

    // As allocate, but the floats are left as the allocator gives them, for an
    // array whose every element is written before it is read: clearing it
    // would touch every page twice.
    void allocateUncleared(int count);

    // The sum in float, in index order.
    float getSum() const noexcept;

    float& operator[](int i) noexcept { return data[i]; }
    float operator[](int i) const noexcept { return data[i]; }
};
