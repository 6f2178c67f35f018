/*
 * Manages a float block that is either owned or merely viewed, with the owned flag deciding
 * whether reset frees it. Moves hand the flag over with the pointer, so one record at most frees a
 * block.
 */
#include "dsp/buffers/FloatArray.h"

#include "dsp/platform/AlignedMemory.h"
#include "dsp/vectorops/VectorOps.h"

#include <utility>

FloatArray::FloatArray(FloatArray&& other) noexcept
    : size(std::exchange(other.size, 0)), data(std::exchange(other.data, nullptr)),
      owned(std::exchange(other.owned, false))
{
}

FloatArray& FloatArray::operator=(FloatArray&& other) noexcept
{
    // Without this test a self-move would free the floats it is about to take.
    if (this != &other)
    {
        reset();
        size = std::exchange(other.size, 0);
        data = std::exchange(other.data, nullptr);
        owned = std::exchange(other.owned, false);
    }
    return *this;
}

void FloatArray::reset() noexcept
{
    if (owned)
        freeAligned(data);
    size = 0;
    data = nullptr;
    owned = false;
}

void FloatArray::allocate(int count)
{
    allocateUncleared(count);
    // For a count of 0 there is no block to clear, as data is null.
    if (count > 0)
        vectorOps.setZero(data, count);
}

void FloatArray::allocateUncleared(int count)
{
    reset();
    if (count == 0)
        return;
    data = vectorOps.allocFloats(count);
    // Set after the allocation, so an exception leaves the record empty.
    size = count;
    owned = true;
}

// Four elements per step keeps the loop short; the additions still run one
// after the other, so the result is the plain index-order sum.
float FloatArray::getSum() const noexcept
{
    // For 10 elements groups is 8: two steps of four, then two single additions.
    const int groups = size / 4 * 4;
    float sum = 0.0f;
    int k = 0;
    for (; k < groups; k += 4)
        sum = sum + data[k] + data[k + 1] + data[k + 2] + data[k + 3];
    for (; k < size; ++k)
        sum = sum + data[k];
    return sum;
}
