#include "support/kernels/KernelSetDescriptor.h"

#include "kernels/avx/Kernels.h"
#include "kernels/common/CopyStreaming.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"
#include "support/kernels/KernelSetLevels.h"

#include <iterator>
#include <type_traits>

namespace
{
// The adapters a list row names where a set's kernel has its own types.

// An argument as the kernel's parameter type: pointers reinterpreted
// (int16 data read as uint16, a work area as void*), numbers converted.
template <typename To, typename From>
To convertArgument(From value)
{
    if constexpr (std::is_pointer_v<To> && std::is_pointer_v<From>)
        return reinterpret_cast<To>(value);
    else
        return static_cast<To>(value);
}

template <typename KernelResult, typename... KernelParameters, typename... Arguments>
KernelResult callConverted(KernelResult (*kernel)(KernelParameters...), Arguments... arguments)
{
    return kernel(convertArgument<KernelParameters>(arguments)...);
}

// The kernel under the family's types, each argument converted.
template <auto kernel, typename Result, typename... Arguments>
Result converted(Arguments... arguments)
{
    return static_cast<Result>(callConverted(kernel, arguments...));
}

// The SSE4 norms under the family's types: the count passed as the
// kernel's unsigned, the result read through the kernel's own type.
template <typename R, typename T, typename Own>
Own normResultOf(R (*)(const T*, unsigned, Own*));
template <typename R, typename T, typename Own>
Own normResultOf(R (*)(const T*, const T*, unsigned, Own*));

template <auto kernel, typename T, typename Result>
void oneArrayNorm(const T* pSrc, int iLength, Result* pResult)
{
    decltype(normResultOf(kernel)) norm{};
    kernel(pSrc, static_cast<unsigned>(iLength), &norm);
    *pResult = static_cast<Result>(norm);
}

template <auto kernel, typename T, typename Result>
void twoArrayNorm(const T* pSrc1, const T* pSrc2, int iLength, Result* pResult)
{
    decltype(normResultOf(kernel)) norm{};
    kernel(pSrc1, pSrc2, static_cast<unsigned>(iLength), &norm);
    *pResult = static_cast<Result>(norm);
}

// Another set's kernel, the one this set's level runs.
template <auto kernel>
constexpr auto borrowed = kernel;

// The SSE3 split steps take no direction argument.
template <auto kernel>
void withoutDirection(float* pSrcDst, int iNumComplex, int, const float* pTwiddles)
{
    kernel(pSrcDst, iNumComplex, pTwiddles);
}

template <auto kernel>
void withoutDirection(const float* pSrc, float* pDst, int iNumComplex, int, const float* pTwiddles)
{
    kernel(pSrc, pDst, iNumComplex, pTwiddles);
}

// The permutations by their element type set aside (BitReversalKernel).
template <typename T, void (*Kernel)(T*, std::int64_t, const std::int32_t*)>
void erasedInPlace(void* pData, std::int64_t iLength, const std::int32_t* pTable)
{
    Kernel(static_cast<T*>(pData), iLength, pTable);
}

template <typename T, void (*Kernel)(const T*, T*, std::int64_t, const std::int32_t*)>
void erasedCopy(const void* pSrc, void* pDst, std::int64_t iLength, const std::int32_t* pTable)
{
    Kernel(static_cast<const T*>(pSrc), static_cast<T*>(pDst), iLength, pTable);
}

template <typename T, auto kernel>
BitReversalKernel inPlacePermutation(const char* name, int bytes, bool byIndex)
{
    return {name, bytes, byIndex, erasedInPlace<T, kernel>, nullptr};
}

template <typename T, auto kernel>
BitReversalKernel copyPermutation(const char* name, int bytes, bool byIndex)
{
    return {name, bytes, byIndex, nullptr, erasedCopy<T, kernel>};
}

// One set's entry of a row, (kernel) or (kernel, adapter), as the value of
// TARGET; a row without an entry for the set leaves it as it was.
#define KERNEL_SET_VALUE(kernel, ...) __VA_OPT__(__VA_ARGS__ <) kernel __VA_OPT__(>)
#define KERNEL_SET_ENTRY(target, ...) __VA_OPT__(target = KERNEL_SET_VALUE(__VA_ARGS__);)
#define KERNEL_SET_PERMUTATION(kind, type, bytes, byIndex, kernel)                                                     \
    kind##Permutation<type, kernel>(#kernel, bytes, byIndex),
#define KERNEL_SET_BIT_REVERSAL(kind, type, bytes, byIndex, ...)                                                       \
    __VA_OPT__(KERNEL_SET_PERMUTATION(kind, type, bytes, byIndex, __VA_ARGS__))

// A descriptor of NAME with the families' entries of the set whose entry
// macro (AVX, SSE4, SSE3) the caller defines as keeping them.
KernelSetDescriptor describedSet(const char* name, bool (*runsHere)())
{
    KernelSetDescriptor set{};
    set.name = name;
    set.runsHere = runsHere;
    return set;
}

KernelSetDescriptor avxSet()
{
    KernelSetDescriptor set = describedSet("avx", avxAvailable);
    using enum SmallFftScalePoint;
    using enum ComplexFloatClampGroups;
    using enum LogScaledWork;
#define AVX(...) __VA_ARGS__
#define SSE4(...)
#define SSE3(...)
#define GEN(...)
#include "support/kernels/KernelSetFamilies.inc"
#undef AVX
#undef SSE4
#undef SSE3
#undef GEN
    return set;
}

KernelSetDescriptor sse4Set()
{
    KernelSetDescriptor set = describedSet("sse4", sse4Available);
    using enum SmallFftScalePoint;
    using enum ComplexFloatClampGroups;
    using enum LogScaledWork;
#define AVX(...)
#define SSE4(...) __VA_ARGS__
#define SSE3(...)
#define GEN(...)
#include "support/kernels/KernelSetFamilies.inc"
#undef AVX
#undef SSE4
#undef SSE3
#undef GEN
    return set;
}

KernelSetDescriptor sse3Set()
{
    KernelSetDescriptor set = describedSet("sse3", sse3Available);
    using enum SmallFftScalePoint;
    using enum ComplexFloatClampGroups;
    using enum LogScaledWork;
#define AVX(...)
#define SSE4(...)
#define SSE3(...) __VA_ARGS__
#define GEN(...)
#include "support/kernels/KernelSetFamilies.inc"
#undef AVX
#undef SSE4
#undef SSE3
#undef GEN
    return set;
}
} // namespace

const std::vector<KernelSetDescriptor>& kernelSets()
{
    static const std::vector<KernelSetDescriptor> sets = {avxSet(), sse4Set(), sse3Set()};
    return sets;
}

std::vector<KernelSetDescriptor> kernelSetsWith(bool (*has)(const KernelSetDescriptor& set))
{
    std::vector<KernelSetDescriptor> sets;
    for (const KernelSetDescriptor& set : kernelSets())
        if (has(set))
            sets.push_back(set);
    return sets;
}
