#pragma once

#include <cstddef>

// The C runtime allocator behind the mark lists' arrays, replaceable so that
// a failing allocation can be provoked. The hooks answer null on failure.
struct MarkMemoryHooks
{
    void* (*allocate)(std::size_t bytes);
    void* (*reallocate)(void* p, std::size_t bytes);
    void (*release)(void* p);
};

extern MarkMemoryHooks markMemoryHooks;
