/*
 * Swaps the global kernelMemoryHooks table for counting functions while an object lives, and puts
 * the earlier table back when it dies. Each hook asks failsNext first, then forwards to the saved
 * table and adjusts the counters. All state is static, so two objects must not overlap: the second
 * would save these same functions as its forwarding target.
 */
#include "tests/kernels/support/CountingKernelMemoryHooks.h"

KernelMemoryHooks CountingKernelMemoryHooks::s_saved{};
int CountingKernelMemoryHooks::s_allocations = 0;
int CountingKernelMemoryHooks::s_releases = 0;
int CountingKernelMemoryHooks::s_live = 0;
int CountingKernelMemoryHooks::s_failAt = 0;

CountingKernelMemoryHooks::CountingKernelMemoryHooks(int failAt)
{
    s_saved = kernelMemoryHooks;
    s_allocations = 0;
    s_releases = 0;
    s_live = 0;
    s_failAt = failAt;
    kernelMemoryHooks = {allocate, allocateZeroed, reallocate, release};
}

CountingKernelMemoryHooks::~CountingKernelMemoryHooks()
{
    kernelMemoryHooks = s_saved;
}

int CountingKernelMemoryHooks::allocations() const
{
    return s_allocations;
}

int CountingKernelMemoryHooks::releases() const
{
    return s_releases;
}

int CountingKernelMemoryHooks::live() const
{
    return s_live;
}

bool CountingKernelMemoryHooks::failsNext()
{
    // Counts before comparing: with failAt 2 the first attempt gives 1 and passes, the second
    // gives 2 and fails.
    return ++s_allocations == s_failAt;
}

void* CountingKernelMemoryHooks::allocate(std::size_t bytes)
{
    if (failsNext())
        return nullptr;
    void* p = s_saved.allocate(bytes);
    if (p != nullptr)
        ++s_live;
    return p;
}

void* CountingKernelMemoryHooks::allocateZeroed(std::size_t count, std::size_t size)
{
    if (failsNext())
        return nullptr;
    void* p = s_saved.allocateZeroed(count, size);
    if (p != nullptr)
        ++s_live;
    return p;
}

// A resize keeps the count of live blocks: one block in, one out (or the
// old one kept when it fails).
void* CountingKernelMemoryHooks::reallocate(void* p, std::size_t bytes)
{
    // Handed on before failsNext, so that a resize of null counts as one attempt, not two.
    if (p == nullptr)
        return allocate(bytes);
    if (failsNext())
        return nullptr;
    return s_saved.reallocate(p, bytes);
}

void CountingKernelMemoryHooks::release(void* p)
{
    if (p == nullptr)
        return;
    ++s_releases;
    --s_live;
    s_saved.release(p);
}
