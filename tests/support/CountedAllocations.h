#pragma once

// Counts the allocations made while one scope is open: those asked of the
// aligned allocator through its hooks (every FloatArray and library object)
// and those of the global operator new (standard containers), which
// CountedAllocations.cpp replaces in the test program that links it. Not
// thread-safe: one scope at a time.
class CountedAllocations
{
public:
    CountedAllocations();
    ~CountedAllocations();

    CountedAllocations(const CountedAllocations&) = delete;
    CountedAllocations& operator=(const CountedAllocations&) = delete;

    // Allocations since construction, by either way.
    int count() const;
};
