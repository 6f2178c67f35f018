// Baseline code (SSE2): level 3 runs it.

#include "kernels/sse3/ComplexFftLarge.h"

#include "kernels/sse3/BitReversePermute.h"
#include "kernels/sse3/ComplexFftRadix.h"
#include "kernels/sse3/ElementwiseKernels.h"
#include "kernels/sse3/LargeFftKernels.h"
#include "kernels/sse3/RealFftLargeSizes.h"

#include <cassert>
#include <cstdint>

namespace
{
constexpr int kPermutedIndexOrder = 17; // the bit-reversal index's permutations, copying or in place
constexpr int kTileBits = 6;            // 64 x 64 tiles from kSse3LargeFirstTileOrder
constexpr std::int64_t kTilePoints = std::int64_t{1} << (2 * kTileBits);
constexpr std::int64_t kSecondTileFloats = 2 * kTilePoints;     // the second tile at work byte 32768
constexpr std::int64_t kCopyChunkBytes = std::int64_t{8} << 20; // an out-of-place copy 2^20 values at a time

template <bool Inverse>
struct Direction;

template <>
struct Direction<false>
{
    static void radix(float* row, std::int64_t points, const float* table, float* work)
    {
        complexFftRadixForwardPermuted_sse3(row, points, table, work, 0);
    }
    static void level(const RealFftTables* tables, float* row, int order, int depth, float* work)
    {
        complexFftLargeForwardLevel_sse3(tables, row, order, depth, work);
    }
    static void radix8(float* block, int span, int groups, const float* table)
    {
        radix8PassForward_sse3(block, span, groups, table);
    }
    static void radix4(float* block, int span, int groups, const float* table)
    {
        radix4PassForward_sse3(block, span, groups, table);
    }
    static bool scales(const RealFftTables& tables) { return tables.iScaleForward != 0; }
};

template <>
struct Direction<true>
{
    static void radix(float* row, std::int64_t points, const float* table, float* work)
    {
        complexFftRadixInversePermuted_sse3(row, points, table, work, 0);
    }
    static void level(const RealFftTables* tables, float* row, int order, int depth, float* work)
    {
        complexFftLargeInverseLevel_sse3(tables, row, order, depth, work);
    }
    static void radix8(float* block, int span, int groups, const float* table)
    {
        radix8PassInverse_sse3(block, span, groups, table);
    }
    static void radix4(float* block, int span, int groups, const float* table)
    {
        radix4PassInverse_sse3(block, span, groups, table);
    }
    static bool scales(const RealFftTables& tables) { return tables.iScaleInverse != 0; }
};

// Steps 2 and 3 of a level of order k at depth: the rows, then the outer
// stages block by block; the level table is read on from one block to the
// next.
template <bool Inverse>
void level(const RealFftTables* pTables, float* data, int k, int depth, float* work)
{
    using D = Direction<Inverse>;
    const RealFftTables& tables = *pTables;
    const int outerBits = fftSplitTables_sse3.split[k];
    // The set-up planned its levels by the same table: no large order has a
    // zero split.
    assert(outerBits != 0);
    const int rows = 1 << outerBits;
    const int innerOrder = k - outerBits;
    const std::int64_t columns = std::int64_t{1} << innerOrder;
    const int blockColumns = 1 << (fftSplitTables_sse3.slab[k] - outerBits);

    for (std::int64_t r = 0; r < rows; ++r)
    {
        float* row = data + 2 * r * columns;
        if (innerOrder <= kSse3LargeLastRadixOrder)
        {
            D::radix(row, columns, tables.pRadixTwiddles, work);
            if (D::scales(tables))
                multiplyConstant_sse3(tables.fScale, row, static_cast<int>(2 * columns));
        }
        else
        {
            D::level(pTables, row, innerOrder, depth + 1, work);
        }
    }

    const float* twiddles = tables.apLevelTwiddles[depth];
    const int interleave = depth == 0 ? 1 : 0;
    for (std::int64_t column = 0; column < columns; column += blockColumns)
    {
        float* blockStart = data + 2 * column;
        gatherRows_sse3(blockStart, work, columns, rows, blockColumns);
        int span = blockColumns;
        int groups = rows;
        for (int done = 0; done < outerBits;)
        {
            const int radix = sse3LargeOuterRadix(outerBits - done);
            groups /= radix;
            if (radix == 8)
            {
                D::radix8(work, span, groups, twiddles);
                twiddles += 2 * std::int64_t{7} * span;
            }
            else
            {
                D::radix4(work, span, groups, twiddles);
                // The last stage keeps the twiddles of half its runs, two
                // powers each.
                twiddles += 2 * (groups == 1 ? std::int64_t{1} : std::int64_t{3}) * span;
            }
            span *= radix;
            done += radix == 8 ? 3 : 2;
        }
        scatterRows_sse3(blockStart, work, columns, rows, blockColumns, interleave);
    }
}

// The bit reversal of 2^m values in place by 64 x 64 tiles: tile i (rows
// 64 apart by 2^(m - 6), 64 values from 64 i) goes, reversed inside by the
// swap list, to tile list[i]; a pair is exchanged at its lower index, both
// tiles through the work area.
void permuteByTiles(float* data, int m, const std::int32_t* lists, float* work)
{
    const std::int64_t tiles = std::int64_t{1} << (m - 2 * kTileBits);
    const std::int64_t stride = std::int64_t{1} << (m - kTileBits);
    const int side = 1 << kTileBits;
    const std::int32_t* swapList = lists + tiles;
    float* second = work + kSecondTileFloats;
    for (std::int64_t i = 0; i < tiles; ++i)
    {
        const std::int64_t own = side * i;
        const std::int64_t partner = lists[i];
        if (own > partner)
            continue;
        gatherRows_sse3(data + 2 * own, work, stride, side, side);
        bitReverseSwapInPlaceComplexFloat_sse3(work, kTilePoints, swapList);
        if (own == partner)
        {
            scatterRows_sse3(data + 2 * own, work, stride, side, side, 0);
            continue;
        }
        gatherRows_sse3(data + 2 * partner, second, stride, side, side);
        bitReverseSwapInPlaceComplexFloat_sse3(second, kTilePoints, swapList);
        scatterRows_sse3(data + 2 * partner, work, stride, side, side, 0);
        scatterRows_sse3(data + 2 * own, second, stride, side, side, 0);
    }
}

void copyInChunks(const float* src, float* dst, std::int64_t bytes)
{
    const auto* from = reinterpret_cast<const std::uint8_t*>(src);
    auto* to = reinterpret_cast<std::uint8_t*>(dst);
    for (std::int64_t done = 0; done < bytes; done += kCopyChunkBytes)
    {
        const std::int64_t chunk = bytes - done < kCopyChunkBytes ? bytes - done : kCopyChunkBytes;
        copyBytes_sse3(from + done, to + done, static_cast<int>(chunk));
    }
}

// The input bit reversal into pDst, by the record's bit-reversal data.
void bitReverse(const RealFftTables& tables, const float* pSrc, float* pDst, int m, float* work)
{
    const std::int64_t points = std::int64_t{1} << m;
    if (m == kPermutedIndexOrder)
    {
        if (pSrc == pDst)
            bitReversePermuteInPlaceComplexFloat_sse3(pDst, points, tables.pBitReversal);
        else
            bitReversePermuteCopyComplexFloat_sse3(pSrc, pDst, points, tables.pBitReversal);
        return;
    }
    if (pSrc != pDst)
        copyInChunks(pSrc, pDst, 8 * points);
    if (m < kSse3LargeFirstTileOrder)
        bitReversePermuteInPlaceComplexFloat_sse3(pDst, points, tables.pBitReversal);
    else
        permuteByTiles(pDst, m, tables.pBitReversal, work);
}

template <bool Inverse>
void transform(const RealFftTables* pTables, const float* pSrc, float* pDst, int m, float* pWork)
{
    bitReverse(*pTables, pSrc, pDst, m, pWork);
    level<Inverse>(pTables, pDst, m, 0, pWork);
}
} // namespace

void complexFftLargeForward_sse3(const RealFftTables* pTables, const float* pSrc, float* pDst, int iComplexOrder,
                                 float* pWork)
{
    transform<false>(pTables, pSrc, pDst, iComplexOrder, pWork);
}

void complexFftLargeInverse_sse3(const RealFftTables* pTables, const float* pSrc, float* pDst, int iComplexOrder,
                                 float* pWork)
{
    transform<true>(pTables, pSrc, pDst, iComplexOrder, pWork);
}

void complexFftLargeForwardLevel_sse3(const RealFftTables* pTables, float* pData, int iComplexOrder, int iDepth,
                                      float* pWork)
{
    level<false>(pTables, pData, iComplexOrder, iDepth, pWork);
}

void complexFftLargeInverseLevel_sse3(const RealFftTables* pTables, float* pData, int iComplexOrder, int iDepth,
                                      float* pWork)
{
    level<true>(pTables, pData, iComplexOrder, iDepth, pWork);
}
