#pragma once

#include <cstddef>
#include <cstdint>

// The allocator behind every object and buffer of the libraries. Sizes and
// alignments reach the hooks as 64-bit values; the hooks answer null on
// failure.
struct MemoryHooks
{
    void* (*allocate)(std::int64_t bytes, std::int64_t alignment);
    void* (*reallocate)(void* p, std::int64_t bytes, std::int64_t alignment);
    void (*release)(void* p);
};

extern MemoryHooks memoryHooks;

// Memory of at least bytes bytes aligned to alignment (a power of two), not
// cleared. A request of 0 bytes gives a distinct pointer that freeAligned
// accepts. Raises std::bad_alloc for a negative size or when the hook fails;
// never returns null.
void* allocAligned(int bytes, int alignment);

// count floats from allocAligned; raises std::bad_alloc for a negative count
// or one whose byte size does not fit an int.
float* allocAlignedFloats(int count, int alignment);

// Releases memory from allocAligned; null is allowed.
void freeAligned(void* p);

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
