/*
 * Holds a zeroed integer block that the record always owns, so reset frees it without consulting a
 * flag and a move must leave the source null.
 */
#include "dsp/buffers/IntArray.h"

#include "dsp/platform/AlignedMemory.h"

#include <algorithm>
#include <new>
#include <utility>

namespace
{
constexpr int kIntAlignment = 32;
} // namespace

IntArray::IntArray(IntArray&& other) noexcept
    : size(std::exchange(other.size, 0)), data(std::exchange(other.data, nullptr))
{
}

IntArray& IntArray::operator=(IntArray&& other) noexcept
{
    if (this != &other)
    {
        reset();
        size = std::exchange(other.size, 0);
        data = std::exchange(other.data, nullptr);
    }
    return *this;
}

void IntArray::reset() noexcept
{
    freeAligned(data);
    size = 0;
    data = nullptr;
}

void IntArray::allocate(int count)
{
    reset();
    // The largest count accepted is 536870911, whose 2147483644 bytes still fit the int passed to
    // the allocator. The old contents are already gone when this throws.
    if (count < 0 || count > static_cast<int>(0x7fffffff / sizeof(std::int32_t)))
        throw std::bad_alloc();
    if (count == 0)
        return;
    data = static_cast<std::int32_t*>(allocAligned(count * static_cast<int>(sizeof(std::int32_t)), kIntAlignment));
    std::fill_n(data, count, 0);
    size = count;
}
