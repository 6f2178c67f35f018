/*
 * Counts allocations by two routes that meet in one counter: the memory hooks, swapped while a
 * scope is open, and the global operator new, replaced for the whole program on top of malloc and
 * free. The operators stay in place for good, so `counting` decides whether they count; the hooked
 * functions need no such test because they are installed only while a scope is open.
 */
#include "tests/support/CountedAllocations.h"

#include "dsp/platform/AlignedMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
bool counting = false;
int allocations = 0;
MemoryHooks saved{};

void* allocate(std::size_t bytes)
{
    if (counting)
        ++allocations;
    // malloc(0) may return null, which would be taken for a failure, so a request for zero bytes
    // asks for one.
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::int64_t bytes, std::int64_t alignment)
{
    ++allocations;
    return saved.allocate(bytes, alignment);
}

void* reallocateAligned(void* p, std::int64_t bytes, std::int64_t alignment)
{
    ++allocations;
    return saved.reallocate(p, bytes, alignment);
}
} // namespace

CountedAllocations::CountedAllocations()
{
    // Saved before the swap: the replacements forward to these hooks and would call themselves if
    // the copy were made afterwards.
    saved = memoryHooks;
    memoryHooks.allocate = allocateAligned;
    memoryHooks.reallocate = reallocateAligned;
    allocations = 0;
    counting = true;
}

CountedAllocations::~CountedAllocations()
{
    counting = false;
    memoryHooks = saved;
}

int CountedAllocations::count() const
{
    return allocations;
}

void* operator new(std::size_t bytes)
{
    return allocate(bytes);
}
void* operator new[](std::size_t bytes)
{
    return allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(bytes);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept
{
    return operator new(bytes, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
