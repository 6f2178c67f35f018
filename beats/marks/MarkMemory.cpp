/*
 * Supplies malloc, realloc and free as default hooks; replacements must match one another, since
 * blocks pass between all three.
 */
#include "beats/marks/MarkMemory.h"

#include <cstdlib>

namespace
{
void* runtimeAllocate(std::size_t bytes)
{
    return std::malloc(bytes);
}

void* runtimeReallocate(void* p, std::size_t bytes)
{
    return std::realloc(p, bytes);
}

void runtimeRelease(void* p)
{
    std::free(p);
}
} // namespace

MarkMemoryHooks markMemoryHooks = {runtimeAllocate, runtimeReallocate, runtimeRelease};
