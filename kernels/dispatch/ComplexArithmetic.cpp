// The generic complex add and subtract: SSE2 code, for any processor level.

#include "kernels/dispatch/LevelDispatch.h"

#include "kernels/dispatch/ElementSteps.h"

#include <emmintrin.h>

#include <cstdint>

namespace
{
// Below this count the head, the groups and the tail would cost more than
// they save.
constexpr int kOneByOneBelow = 11;

// More groups than this after the head, and the three arrays (about 1 MiB)
// would only evict the caches: the destination bypasses them.
constexpr std::int64_t kStreamingAboveGroups = 10922;

enum class GroupStore
{
    unaligned,
    aligned,
    streaming,
};

// groups groups of eight from begin on; returns where they end.
template <typename Op, GroupStore Store>
std::int64_t groupsOfEight(const float* a, const float* b, float* dst, std::int64_t begin, std::int64_t groups)
{
    const std::int64_t end = begin + 8 * groups;
    for (std::int64_t i = begin; i < end; i += 8)
    {
        const __m128 low = Op::vector(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i));
        const __m128 high = Op::vector(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4));
        if constexpr (Store == GroupStore::unaligned)
        {
            _mm_storeu_ps(dst + i, low);
            _mm_storeu_ps(dst + i + 4, high);
        }
        else if constexpr (Store == GroupStore::aligned)
        {
            _mm_store_ps(dst + i, low);
            _mm_store_ps(dst + i + 4, high);
        }
        else
        {
            _mm_stream_ps(dst + i, low);
            _mm_stream_ps(dst + i + 4, high);
        }
    }
    return end;
}

template <typename Op>
void vectorsKernel(const float* a, const float* b, float* dst, int iCount)
{
    const std::int64_t count = iCount;
    if (count < kOneByOneBelow)
    {
        oneByOne<Op>(a, b, dst, 0, count);
        return;
    }
    if ((address(dst) & 3) != 0)
    {
        const std::int64_t end = groupsOfEight<Op, GroupStore::unaligned>(a, b, dst, 0, count / 8);
        oneByOne<Op>(a, b, dst, end, count);
        return;
    }
    const std::int64_t head = static_cast<std::int64_t>((16 - (address(dst) & 15)) & 15) / 4;
    oneByOne<Op>(a, b, dst, 0, head);
    const std::int64_t groups = (count - head) / 8;
    std::int64_t end = 0;
    if (groups > kStreamingAboveGroups)
    {
        end = groupsOfEight<Op, GroupStore::streaming>(a, b, dst, head, groups);
        // The streamed lines reach memory before anything the caller does next.
        _mm_sfence();
    }
    else
    {
        end = groupsOfEight<Op, GroupStore::aligned>(a, b, dst, head, groups);
    }
    oneByOne<Op>(a, b, dst, end, count);
}
} // namespace

void addVectorsKernel_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount)
{
    vectorsKernel<Add>(pSrc1, pSrc2, pDst, iCount);
}

void subtractVectorsKernel_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount)
{
    vectorsKernel<Subtract>(pSrc1, pSrc2, pDst, iCount);
}

KernelStatus complexAddChecked_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount)
{
    return checkedFloats<addVectorsKernel_gen>(pSrc1, pSrc2, pDst, iCount);
}

KernelStatus complexSubtractChecked_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount)
{
    return checkedFloats<subtractVectorsKernel_gen>(pSrc1, pSrc2, pDst, iCount);
}

KernelStatus complexSubtractAltChecked_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount)
{
    return checkedFloats<subtractVectorsKernel_gen>(pSrc1, pSrc2, pDst, iCount);
}

KernelStatus complexAdd_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex)
{
    return onPairs<complexAddChecked_gen>(pSrc1, pSrc2, pDst, iNumComplex);
}

KernelStatus complexSubtract_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex)
{
    return onPairs<complexSubtractChecked_gen>(pSrc1, pSrc2, pDst, iNumComplex);
}

KernelStatus complexSubtractAlt_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex)
{
    return onPairs<complexSubtractAltChecked_gen>(pSrc1, pSrc2, pDst, iNumComplex);
}
