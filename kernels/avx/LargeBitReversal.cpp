// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/LargeBitReversal.h"

#include "kernels/avx/FftBlocks.h"
#include "kernels/avx/MemoryKernels.h"

#include "kernels/shared/BitReversalMoves.inc"

#include <immintrin.h>

#include <cstdint>

namespace
{
// Where copyBytes_avx changes from vector moves to string moves.
constexpr int kStringCopyBytes = 32768;

// Tiles of 64 x 64 values: 4096 values, 32 KB.
constexpr int kTileBits = 6;
constexpr std::int64_t kTileSide = std::int64_t{1} << kTileBits;
constexpr std::int64_t kTileValues = kTileSide * kTileSide;

// From this order an out-of-place reversal copies first, in pieces of 2^23
// values (64 MB), and then works in place.
constexpr int kFirstCopyingOrder = 23;
constexpr std::int64_t kCopyChunkBytes = std::int64_t{8} << 23;

// Processing a tile: the one whose first column is `column` gathered from
// src into block and reversed there; then scattered to a tile of dst.
void gatherTile(const float* src, std::int64_t column, int stride, float* block, const std::int32_t* swapList)
{
    // Rows lie 2^(m - 6) values apart, so a tile holds the indices that share their middle m - 12
    // bits: the row gives the top 6 bits, the place in the row the low 6.
    gatherRows_avx(src + 2 * column, block, stride, static_cast<int>(kTileSide), static_cast<int>(kTileSide));
    // Reversing the 12-bit block index (row, place) swaps and reverses the two outer 6-bit fields;
    // the middle field is reversed by the choice of the column the block is scattered to.
    bitReverseSwapListComplexInPlace_avx(block, kTileValues, swapList);
}

void scatterTile(float* dst, std::int64_t column, int stride, const float* block)
{
    scatterRows_avx(dst + 2 * column, block, stride, static_cast<int>(kTileSide), static_cast<int>(kTileSide), 0);
}

// Entry t of tileList is the column, in complex values, that tile t trades places with. For m = 19
// there are 2^7 = 128 tiles, the stride is 8192, and tile 1 at column 64 pairs with column 64 * 64
// = 4096.
void reverseInPlace(float* data, int m, const std::int32_t* tileList, float* work)
{
    const std::int64_t tiles = std::int64_t{1} << (m - 2 * kTileBits);
    const std::int32_t* swapList = tileList + tiles;
    const int stride = 1 << (m - kTileBits);
    float* first = work;
    float* second = work + 2 * kTileValues;
    for (std::int64_t t = 0; t < tiles; ++t)
    {
        const std::int64_t column = kTileSide * t;
        const std::int64_t partner = tileList[t];
        // Each pair is exchanged once, at its lower column; at the higher one neither branch runs,
        // since a second exchange would undo the first.
        if (column < partner)
        {
            // Both tiles must be in work before either is scattered, because each scatter
            // overwrites the other's source.
            gatherTile(data, column, stride, first, swapList);
            gatherTile(data, partner, stride, second, swapList);
            scatterTile(data, partner, stride, first);
            scatterTile(data, column, stride, second);
        }
        else if (column == partner)
        {
            // A tile whose middle bits read the same reversed, such as t = 0, keeps its column and
            // needs only the reversal inside the block.
            gatherTile(data, column, stride, first, swapList);
            scatterTile(data, column, stride, first);
        }
    }
}
} // namespace

void gatherRows_avx(const float* pSrc, float* pDst, int iStride, int iRows, int iWidth)
{
    const std::int64_t stride = iStride;
    const std::int64_t width = iWidth;
    for (std::int64_t r = 0; r < iRows; ++r)
    {
        const float* from = pSrc + 2 * r * stride;
        float* to = pDst + 2 * r * width;
        // A step moves 32 floats, 16 values, with no remainder loop: a width of 8 would read and
        // write 8 values too many.
        for (std::int64_t i = 0; i < 2 * width; i += 32)
        {
            const __m256 x0 = _mm256_loadu_ps(from + i);
            const __m256 x1 = _mm256_loadu_ps(from + i + 8);
            const __m256 x2 = _mm256_loadu_ps(from + i + 16);
            const __m256 x3 = _mm256_loadu_ps(from + i + 24);
            _mm256_storeu_ps(to + i, x0);
            _mm256_storeu_ps(to + i + 8, x1);
            _mm256_storeu_ps(to + i + 16, x2);
            _mm256_storeu_ps(to + i + 24, x3);
        }
    }
}

void scatterRows_avx(float* pDst, const float* pSrc, int iStride, int iRows, int iWidth, int bInterleave)
{
    const std::int64_t stride = iStride;
    const std::int64_t width = iWidth;
    for (std::int64_t r = 0; r < iRows; ++r)
    {
        const float* from = pSrc + 2 * r * width;
        float* to = pDst + 2 * r * stride;
        for (std::int64_t i = 0; i < 2 * width; i += 16)
        {
            const Complex8 x = {_mm256_loadu_ps(from + i), _mm256_loadu_ps(from + i + 8)};
            // With bInterleave zero, x.re and x.im are just the block's first and second 32 bytes,
            // whatever they hold.
            if (bInterleave != 0)
            {
                storeBlockInterleaved(to + i, x);
            }
            else
            {
                _mm256_storeu_ps(to + i, x.re);
                _mm256_storeu_ps(to + i + 8, x.im);
            }
        }
    }
}

void bitReverseSwapListComplexInPlace_avx(float* pData, std::int64_t iCount, const std::int32_t* pSwapList)
{
    bitReversal::permuteBySwapListInPlace<8>(pData, iCount, pSwapList);
}

KernelStatus copyBytes_avx(const void* pSrc, void* pDst, int iBytes)
{
    if (pSrc == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (iBytes <= 0)
        return kernelBadLength;
    if (iBytes < kStringCopyBytes)
        copyBytesVector_avx(pSrc, pDst, iBytes);
    else
        copyBytesString_avx(pSrc, pDst, iBytes);
    return kernelOk;
}

void bitReverseLargeComplex_avx(const float* pSrc, float* pDst, int m, const std::int32_t* pBitReversal, float* pWork)
{
    if (pSrc == pDst)
    {
        reverseInPlace(pDst, m, pBitReversal, pWork);
        return;
    }
    if (m >= kFirstCopyingOrder)
    {
        const std::int64_t bytes = std::int64_t{8} << m;
        // From m = 28 the whole is 2^31 bytes or more, beyond copyBytes_avx's int length, so each
        // call gets one 2^26-byte chunk: one call at m = 23, two at m = 24.
        for (std::int64_t done = 0; done < bytes; done += kCopyChunkBytes)
            copyBytes_avx(reinterpret_cast<const std::uint8_t*>(pSrc) + done,
                          reinterpret_cast<std::uint8_t*>(pDst) + done, static_cast<int>(kCopyChunkBytes));
        reverseInPlace(pDst, m, pBitReversal, pWork);
        return;
    }
    const std::int64_t tiles = std::int64_t{1} << (m - 2 * kTileBits);
    const std::int32_t* swapList = pBitReversal + tiles;
    const int stride = 1 << (m - kTileBits);
    for (std::int64_t t = 0; t < tiles; ++t)
    {
        // Bit reversal is its own inverse, so the loop can walk the destination tiles in order and
        // fetch each from its listed column. The block goes out before the next gather, so one
        // half of pWork is enough.
        gatherTile(pSrc, pBitReversal[t], stride, pWork, swapList);
        scatterTile(pDst, kTileSide * t, stride, pWork);
    }
}
