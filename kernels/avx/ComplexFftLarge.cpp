// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/ComplexFftLarge.h"

#include "kernels/avx/ColumnPasses.h"
#include "kernels/avx/ComplexFftRadix.h"
#include "kernels/avx/ElementwiseKernels.h"
#include "kernels/avx/LargeBitReversal.h"
#include "kernels/avx/RealFftSetup.h"

#include <cassert>
#include <cstdint>

namespace
{
// Leaf blocks up to 2^18 values (2 MB) go to the radix core; longer ones
// recurse one level deeper.
constexpr int kLastCoreOrder = 18;

// Slabs of 64 columns: with 2^a rows, 8 KB (a = 4) or 128 KB (a = 8).
constexpr int kSlabColumns = 64;

template <bool Inverse>
struct Direction;

template <>
struct Direction<false>
{
    static void core(float* data, std::int64_t points, const float* table, float* work)
    {
        complexFftRadixCoreForward_avx(data, points, table, work, 0);
    }
    static void radix8(float* slab, int width, int groups, const float* table)
    {
        columnPassRadix8Forward_avx(slab, slab, width, groups, table);
    }
    static void radix4(float* slab, int width, int groups, const float* table)
    {
        columnPassRadix4Forward_avx(slab, slab, width, groups, table);
    }
    static bool scales(const RealFftTables& tables) { return tables.iScaleForward != 0; }
};

template <>
struct Direction<true>
{
    static void core(float* data, std::int64_t points, const float* table, float* work)
    {
        complexFftRadixCoreInverse_avx(data, points, table, work, 0);
    }
    static void radix8(float* slab, int width, int groups, const float* table)
    {
        columnPassRadix8Inverse_avx(slab, slab, width, groups, table);
    }
    static void radix4(float* slab, int width, int groups, const float* table)
    {
        columnPassRadix4Inverse_avx(slab, slab, width, groups, table);
    }
    static bool scales(const RealFftTables& tables) { return tables.iScaleInverse != 0; }
};

template <bool Inverse>
void level(const RealFftTables& tables, float* data, int order, int depth, float* work)
{
    using D = Direction<Inverse>;
    const int split = fftSplitTables_avx.split[order];
    // No large order has a zero split: the set-up's levels and this recursion
    // read the same table.
    assert(split != 0);
    const int rows = 1 << split;
    const int leafOrder = order - split;
    const std::int64_t leaf = std::int64_t{1} << leafOrder;

    for (std::int64_t r = 0; r < rows; ++r)
    {
        float* block = data + 2 * r * leaf;
        if (leafOrder <= kLastCoreOrder)
        {
            D::core(block, leaf, tables.pRadixTwiddles, work);
            if (D::scales(tables))
                multiplyConstant_avx(tables.fScale, block, static_cast<int>(2 * leaf));
        }
        else
        {
            level<Inverse>(tables, block, leafOrder, depth + 1, work);
        }
    }

    // The level table is read on from one slab to the next.
    const float* twiddles = tables.apLevelTwiddles[depth];
    for (std::int64_t column = 0; column < leaf; column += kSlabColumns)
    {
        float* rowStart = data + 2 * column;
        gatherRows_avx(rowStart, work, static_cast<int>(leaf), rows, kSlabColumns);
        int width = kSlabColumns;
        int groups = rows;
        for (int done = 0; done < split;)
        {
            const int left = split - done;
            const int radix = left == 2 || left == 4 || left == 6 ? 4 : 8;
            groups /= radix;
            if (radix == 8)
            {
                D::radix8(work, width, groups, twiddles);
                twiddles += 2 * std::int64_t{7} * width;
            }
            else
            {
                D::radix4(work, width, groups, twiddles);
                // The last stage is stored compressed: w^k and w^2k of half
                // the positions.
                twiddles += 2 * (groups == 1 ? std::int64_t{1} : std::int64_t{3}) * width;
            }
            width *= radix;
            done += radix == 8 ? 3 : 2;
        }
        scatterRows_avx(rowStart, work, static_cast<int>(leaf), rows, kSlabColumns, depth == 0 ? 1 : 0);
    }
}

template <bool Inverse>
void transform(const RealFftTables* pTables, const float* pSrc, float* pDst, int order, float* pWork)
{
    bitReverseLargeComplex_avx(pSrc, pDst, order, pTables->pBitReversal, pWork);
    level<Inverse>(*pTables, pDst, order, 0, pWork);
}
} // namespace

void complexFftLargeForward_avx(const RealFftTables* pTables, const float* pSrc, float* pDst, int iComplexOrder,
                                float* pWork)
{
    transform<false>(pTables, pSrc, pDst, iComplexOrder, pWork);
}

void complexFftLargeInverse_avx(const RealFftTables* pTables, const float* pSrc, float* pDst, int iComplexOrder,
                                float* pWork)
{
    transform<true>(pTables, pSrc, pDst, iComplexOrder, pWork);
}

void complexFftLargeLevelForward_avx(const RealFftTables* pTables, float* pData, int iOrder, int iDepth, float* pWork)
{
    level<false>(*pTables, pData, iOrder, iDepth, pWork);
}

void complexFftLargeLevelInverse_avx(const RealFftTables* pTables, float* pData, int iOrder, int iDepth, float* pWork)
{
    level<true>(*pTables, pData, iOrder, iDepth, pWork);
}
