#pragma once

#include <cstddef>

// The kernel sets' own allocator for FFT work buffers, over the C runtime.
struct KernelMemoryHooks
{
    void* (*allocate)(std::size_t bytes);
    void* (*allocateZeroed)(std::size_t count, std::size_t size);
    void* (*reallocate)(void* p, std::size_t bytes);
    void (*release)(void* p);
};

extern KernelMemoryHooks kernelMemoryHooks;

// A 32-byte aligned block of at least bytes bytes, or null when bytes <= 0 or
// the C runtime fails.
void* kernelMalloc(int bytes);

// Releases a block from kernelMalloc; null is allowed.
void kernelFree(void* p);
