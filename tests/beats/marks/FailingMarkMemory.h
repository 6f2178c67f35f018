#pragma once

#include "beats/marks/MarkMemory.h"

// For one scope, makes every allocation and reallocation of the mark lists
// fail, and counts the attempts.
class FailingMarkMemory
{
public:
    FailingMarkMemory()
    {
        s_saved = markMemoryHooks;
        s_attempts = 0;
        markMemoryHooks.allocate = allocate;
        markMemoryHooks.reallocate = reallocate;
    }
    ~FailingMarkMemory() { markMemoryHooks = s_saved; }

    FailingMarkMemory(const FailingMarkMemory&) = delete;
    FailingMarkMemory& operator=(const FailingMarkMemory&) = delete;

    int attempts() const { return s_attempts; }

private:
    static void* allocate(std::size_t)
    {
        ++s_attempts;
        return nullptr;
    }

    static void* reallocate(void*, std::size_t)
    {
        ++s_attempts;
        return nullptr;
    }

    static inline MarkMemoryHooks s_saved{};
    static inline int s_attempts = 0;
};
