#pragma once

#include "kernels/common/KernelMemory.h"

#include <cstddef>

// Replaces the kernels' allocation hooks for one scope with ones that
// forward to the previous hooks, count the calls and the blocks alive, and
// fail the allocation numbered failAt (1-based; 0 fails none), so that a test
// can see whether a kernel allocates, frees what it took, and copes with a
// failure at each of its allocations.
class CountingKernelMemoryHooks
{
public:
    explicit CountingKernelMemoryHooks(int failAt = 0);
    ~CountingKernelMemoryHooks();

    CountingKernelMemoryHooks(const CountingKernelMemoryHooks&) = delete;
    CountingKernelMemoryHooks& operator=(const CountingKernelMemoryHooks&) = delete;

    int allocations() const; // attempts, failed ones included
    int releases() const;    // calls with a block (not null)
    int live() const;        // blocks allocated and not yet released

private:
    static void* allocate(std::size_t bytes);
    static void* allocateZeroed(std::size_t count, std::size_t size);
    static void* reallocate(void* p, std::size_t bytes);
    static void release(void* p);
    static bool failsNext();

    static KernelMemoryHooks s_saved;
    static int s_allocations;
    static int s_releases;
    static int s_live;
    static int s_failAt;
};
