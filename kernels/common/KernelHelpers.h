#pragma once

// Helpers every kernel source may use, the ISA objects included: functions of
// internal linkage only (an anonymous namespace), so that no copy built with
// one set's flag can stand in for another's (kernels/CMakeLists.txt).

#include <cstdint>
#include <cstring>

namespace
{
inline std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// Element access that stays defined for arrays off the element grid.
template <typename T>
T loadElement(const T* p, std::int64_t i)
{
    T x;
    std::memcpy(&x, p + i, sizeof x);
    return x;
}

template <typename T>
void storeElement(T* p, std::int64_t i, T x)
{
    std::memcpy(p + i, &x, sizeof x);
}
} // namespace
