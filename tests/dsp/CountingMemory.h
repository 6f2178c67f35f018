#pragma once

#include "dsp/AlignedMemory.h"

#include <cstdint>

// Replaces the allocation hooks while it lives: counts the blocks alive and
// fails the allocation numbered failAt (from 0; negative: none fails), so a
// test can walk a factory through every allocation it makes.
class CountingMemory
{
public:
    explicit CountingMemory(int failAt) : m_saved(memoryHooks)
    {
        s_failAt = failAt;
        s_calls = 0;
        s_live = 0;
        s_next = m_saved;
        memoryHooks.allocate = allocate;
        memoryHooks.release = release;
    }
    ~CountingMemory() { memoryHooks = m_saved; }
    CountingMemory(const CountingMemory&) = delete;
    CountingMemory& operator=(const CountingMemory&) = delete;

    static int live() { return s_live; }
    static int calls() { return s_calls; }

private:
    static void* allocate(std::int64_t bytes, std::int64_t alignment)
    {
        if (s_calls++ == s_failAt)
            return nullptr;
        void* p = s_next.allocate(bytes, alignment);
        if (p != nullptr)
            ++s_live;
        return p;
    }

    static void release(void* p)
    {
        --s_live;
        s_next.release(p);
    }

    MemoryHooks m_saved;
    static inline MemoryHooks s_next{};
    static inline int s_failAt = -1;
    static inline int s_calls = 0;
    static inline int s_live = 0;
};
