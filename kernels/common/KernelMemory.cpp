#include "kernels/common/KernelMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr std::size_t kKernelBlockSlack = 40;
constexpr std::uintptr_t kKernelAlignment = 32;
} // namespace

// Constant-initialised: a static initialiser in any other file may allocate
// before this file's initialisers would have run.
constinit KernelMemoryHooks kernelMemoryHooks = {
    [](std::size_t bytes) { return std::malloc(bytes); },
    [](std::size_t count, std::size_t size) { return std::calloc(count, size); },
    [](void* p, std::size_t bytes) { return std::realloc(p, bytes); },
    [](void* p) { std::free(p); },
};

// The raw block holds the request plus 40 bytes; the caller's pointer is the
// raw address plus 39 rounded down to 32, which leaves at least 8 bytes below
// it for the raw address.
void* kernelMalloc(int bytes)
{
    if (bytes <= 0)
        return nullptr;
    auto* raw =
        static_cast<unsigned char*>(kernelMemoryHooks.allocate(static_cast<std::size_t>(bytes) + kKernelBlockSlack));
    if (raw == nullptr)
        return nullptr;
    const auto address = (reinterpret_cast<std::uintptr_t>(raw) + 39) & ~(kKernelAlignment - 1);
    unsigned char* p = raw + (address - reinterpret_cast<std::uintptr_t>(raw));
    std::memcpy(p - sizeof(void*), &raw, sizeof(void*));
    return p;
}

void kernelFree(void* p)
{
    if (p == nullptr)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, static_cast<unsigned char*>(p) - sizeof(void*), sizeof(void*));
    kernelMemoryHooks.release(raw);
}
