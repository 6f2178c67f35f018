#pragma once

#include "dsp/platform/AlignedMemory.h"

#include <cstdint>

// Replaces the allocator's hooks for one scope with ones that forward to the
// previous hooks, count calls and blocks alive, and fail the allocation
// numbered failAt (1-based; 0 never fails), so that a test can walk a factory
// through every allocation it makes.
class CountingMemoryHooks
{
public:
    explicit CountingMemoryHooks(int failAt = 0)
    {
        s_saved = memoryHooks;
        s_allocations = 0;
        s_releases = 0;
        s_live = 0;
        s_failAt = failAt;
        memoryHooks.allocate = allocate;
        memoryHooks.release = release;
    }
    ~CountingMemoryHooks() { memoryHooks = s_saved; }

    CountingMemoryHooks(const CountingMemoryHooks&) = delete;
    CountingMemoryHooks& operator=(const CountingMemoryHooks&) = delete;

    int allocations() const { return s_allocations; }
    int releases() const { return s_releases; }
    int live() const { return s_live; }

private:
    static void* allocate(std::int64_t bytes, std::int64_t alignment)
    {
        if (++s_allocations == s_failAt)
            return nullptr;
        void* p = s_saved.allocate(bytes, alignment);
        if (p != nullptr)
            ++s_live;
        return p;
    }

    static void release(void* p)
    {
        ++s_releases;
        --s_live;
        s_saved.release(p);
    }

    static inline MemoryHooks s_saved{};
    static inline int s_allocations = 0;
    static inline int s_releases = 0;
    static inline int s_live = 0;
    static inline int s_failAt = 0;
};
