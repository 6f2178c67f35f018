/*
 * Stores floats in a circle whose power-of-two size lets a mask wrap the indices. peek and push
 * each split a copy in two where it crosses the end of the data, and neither checks the count
 * against the fill, which is left to the caller.
 */
#include "dsp/buffers/CRingBuffer.h"

#include "dsp/base/StatusCodes.h"
#include "dsp/platform/AlignedMemory.h"

#include <algorithm>
#include <new>

namespace
{
constexpr int kMaxRingSize = 1 << 30;
constexpr int kDataAlignment = 8;
} // namespace

int CRingBuffer::createInstance(CRingBuffer** out, int size)
{
    *out = nullptr;
    if (size < 1 || size > kMaxRingSize)
        return kDspInvalidArgument;

    // A size of 1000 gives 1024. The bound checked above keeps the shift from overflowing.
    int powerOfTwo = 1;
    while (powerOfTwo < size)
        powerOfTwo <<= 1;

    auto* ring = new CRingBuffer(powerOfTwo);
    try
    {
        ring->data = allocAlignedFloats(powerOfTwo, kDataAlignment);
    }
    catch (const std::bad_alloc&)
    {
        delete ring;
        throw;
    }
    std::fill_n(ring->data, powerOfTwo, 0.0f);
    *out = ring;
    return kDspSuccess;
}

void CRingBuffer::destroy(CRingBuffer** p)
{
    if (*p == nullptr)
        return;
    freeAligned((*p)->data);
    delete *p;
    *p = nullptr;
}

void CRingBuffer::peek(float* dst, int count)
{
    tmpIndex = readIndex;
    // With size 8, a read index of 6 and a count of 5, two samples come from slots 6 and 7 and
    // three from slots 0 to 2.
    const int first = std::min(count, size - tmpIndex);
    std::copy_n(data + tmpIndex, first, dst);
    std::copy_n(data, count - first, dst + first);
}

void CRingBuffer::push(const float* src, int count)
{
    tmpIndex = writeIndex;
    const int first = std::min(count, size - tmpIndex);
    std::copy_n(src, first, data + tmpIndex);
    std::copy_n(src + first, count - first, data);
    writeIndex = (writeIndex + count) & mask;
}
