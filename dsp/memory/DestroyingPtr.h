#pragma once

#include <memory>
#include <type_traits>

// The deleter of DestroyingPtr: hands the object to Destroy, which takes
// either the pointer itself (by value or by reference) or, failing that, its
// address.
template <auto Destroy>
struct DestroyCall
{
    template <typename T>
    void operator()(T* p) const noexcept
    {
        if constexpr (std::is_invocable_v<decltype(Destroy), T*&>)
            Destroy(p);
        else
            Destroy(&p);
    }
};

// An owner of an object made by a create function, released through the
// matching destroy function, e.g. DestroyingPtr<PelmoIf, PelmoIf::destroyInstance>.
template <typename T, auto Destroy>
using DestroyingPtr = std::unique_ptr<T, DestroyCall<Destroy>>;
