#pragma once

#include "dsp/platform/AlignedMemory.h"

#include <cstddef>
#include <limits>
#include <new>

// Base of the library objects that live on the DSP foundation's allocator
// (alignment 8), so that a replaced allocation hook sees them too.
class CAlignedObject
{
public:
    static void* operator new(std::size_t bytes)
    {
        if (bytes > static_cast<std::size_t>(std::numeric_limits<int>::max()))
            throw std::bad_alloc();
        return allocAligned(static_cast<int>(bytes), kObjectAlignment);
    }

    static void operator delete(void* p) noexcept { freeAligned(p); }

private:
    static constexpr int kObjectAlignment = 8;
};
