#include "dsp/platform/AlignedMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <new>
#include <sys/mman.h>

namespace
{
// A large buffer's pages are first touched where it is first written, often
// on the analysis' hot path, and every 4 KiB page costs the kernel a fault
// (tens of microseconds on a virtual machine). Blocks of at least a huge
// page start on one and ask for transparent huge pages, so that their whole
// huge pages cost one fault each; the advice is a hint that may be ignored.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// posix_memalign wants a power of two no smaller than a pointer, and may
// answer null for zero bytes: both are normalised here so that every caller's
// request is honoured.
void* defaultAlloc(std::int64_t bytes, std::int64_t alignment)
{
    if (bytes < 0 || alignment <= 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    const auto size = static_cast<std::size_t>(bytes);
    const bool huge = size >= kHugePage;
    std::size_t align = std::max<std::size_t>(static_cast<std::size_t>(alignment), sizeof(void*));
    if (huge)
        align = std::max(align, kHugePage);
    void* p = nullptr;
    if (posix_memalign(&p, align, std::max<std::size_t>(size, 1)) != 0)
        return nullptr;
    // Only whole huge pages inside the block: the memory after it may be
    // another block's.
    if (huge)
        madvise(p, size / kHugePage * kHugePage, MADV_HUGEPAGE);
    return p;
}

void defaultFree(void* p)
{
    std::free(p);
}

// POSIX has no aligned realloc: allocate, copy what fits, release. A failed
// reallocation leaves the old block intact; a size of 0 releases it.
void* defaultRealloc(void* p, std::int64_t bytes, std::int64_t alignment)
{
    if (p == nullptr)
        return defaultAlloc(bytes, alignment);
    if (bytes == 0)
    {
        defaultFree(p);
        return nullptr;
    }
    void* q = defaultAlloc(bytes, alignment);
    if (q == nullptr)
        return nullptr;
    std::memcpy(q, p, std::min<std::size_t>(malloc_usable_size(p), static_cast<std::size_t>(bytes)));
    defaultFree(p);
    return q;
}
} // namespace

// The hook table is constant-initialised: a static initialiser in any other
// file may allocate before this file's initialisers would have run.
constinit MemoryHooks memoryHooks = {defaultAlloc, defaultRealloc, defaultFree};

void* allocAligned(int bytes, int alignment)
{
    if (bytes < 0)
        throw std::bad_alloc();
    void* p = memoryHooks.allocate(bytes, alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

float* allocAlignedFloats(int count, int alignment)
{
    // The byte count is formed in 64 bits: a wrapped count * 4 must fail, not
    // come back as a small block.
    const std::int64_t bytes = static_cast<std::int64_t>(count) * static_cast<std::int64_t>(sizeof(float));
    if (bytes < 0 || bytes > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    return static_cast<float*>(allocAligned(static_cast<int>(bytes), alignment));
}

void freeAligned(void* p)
{
    if (p != nullptr)
        memoryHooks.release(p);
}
