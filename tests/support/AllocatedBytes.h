#pragma once

#include "dsp/platform/AlignedMemory.h"

#include <cstdint>

// Counts the bytes asked of the aligned allocator (every FloatArray, IntArray
// and object the libraries allocate through it) while in scope, so that a
// test can show what a call costs. Not thread-safe: one scope at a time.
class AllocatedBytes
{
public:
    AllocatedBytes()
    {
        s_saved = memoryHooks;
        s_bytes = 0;
        memoryHooks.allocate = allocate;
    }
    ~AllocatedBytes() { memoryHooks = s_saved; }

    AllocatedBytes(const AllocatedBytes&) = delete;
    AllocatedBytes& operator=(const AllocatedBytes&) = delete;

    // Every byte requested since construction, released or not.
    std::int64_t total() const { return s_bytes; }

private:
    static void* allocate(std::int64_t bytes, std::int64_t alignment)
    {
        s_bytes += bytes;
        return s_saved.allocate(bytes, alignment);
    }

    static inline MemoryHooks s_saved{};
    static inline std::int64_t s_bytes = 0;
};
