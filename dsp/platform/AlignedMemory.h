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
