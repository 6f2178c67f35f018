#pragma once

#include <cstdint>

// The integer sibling of FloatArray: a count and that many 32-bit integers
// from the aligned allocator, freed with the record. A default record is
// empty.
struct IntArray
{
    int size = 0;
    std::int32_t* data = nullptr;

    IntArray() = default;
    ~IntArray() { reset(); }

    IntArray(const IntArray&) = delete;
    IntArray& operator=(const IntArray&) = delete;
    IntArray(IntArray&& other) noexcept;
    IntArray& operator=(IntArray&& other) noexcept;

    // Frees the integers and leaves the record empty.
    void reset() noexcept;

    // Replaces the contents with count zeros; count 0 leaves the record
    // empty. Raises std::bad_alloc.
    void allocate(int count);

    std::int32_t& operator[](int i) noexcept { return data[i]; }
    std::int32_t operator[](int i) const noexcept { return data[i]; }
};
