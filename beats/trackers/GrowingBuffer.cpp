/*
 * Sizes a float buffer geometrically: each growth allocates a new array, copies the old values and
 * moves the array into place.
 */
#include "beats/trackers/GrowingBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

void startGrowingBuffer(FloatArray& buffer, int capacity)
{
    buffer.allocate(std::min(kInitialBufferFrames, capacity));
}

void reserveFrames(FloatArray& buffer, int frames, int capacity)
{
    if (frames <= buffer.size)
        return;
    // Testing against half the capacity first keeps 2 * buffer.size from overflowing int.
    const int doubled = buffer.size > capacity / 2 ? capacity : 2 * buffer.size;
    FloatArray grown;
    grown.allocate(std::min(capacity, std::max(frames, doubled)));
    if (buffer.size > 0)
        std::memcpy(grown.data, buffer.data, static_cast<std::size_t>(buffer.size) * sizeof(float));
    buffer = std::move(grown);
}
