// Baseline code (SSE2): level 3 runs it. A complex value is moved as one
// 64-bit lane.

#include "kernels/sse3/BitReversePermute.h"

#include <emmintrin.h>

#include <cstdint>

namespace
{
constexpr std::int64_t kWalkDestinationAbove = 65536;

// A 4 x 4 tile of complex values: row r holds values 0, 1 in half[r][0]
// and 2, 3 in half[r][1].
struct Tile
{
    __m128d half[4][2];
};

template <bool Aligned>
[[gnu::always_inline]] inline __m128d load(const float* p)
{
    if constexpr (Aligned)
        return _mm_load_pd(reinterpret_cast<const double*>(p));
    else
        return _mm_loadu_pd(reinterpret_cast<const double*>(p));
}

template <bool Aligned>
[[gnu::always_inline]] inline void store(float* p, __m128d x)
{
    if constexpr (Aligned)
        _mm_store_pd(reinterpret_cast<double*>(p), x);
    else
        _mm_storeu_pd(reinterpret_cast<double*>(p), x);
}

// The tile whose first row starts at float offset `at`, its rows a quarter
// (quarter floats) apart.
template <bool Aligned>
[[gnu::always_inline]] inline Tile loadTile(const float* data, std::int64_t at, std::int64_t quarter)
{
    Tile t;
    #pragma GCC unroll 4
    for (int r = 0; r < 4; ++r)
    {
        t.half[r][0] = load<Aligned>(data + at + r * quarter);
        t.half[r][1] = load<Aligned>(data + at + r * quarter + 4);
    }
    return t;
}

// The value in row r, column k goes to row rev(k), column rev(r) (2-bit
// reversals): new row rho is old column rev(rho) taken from rows 0, 2, 1, 3.
template <bool Aligned>
[[gnu::always_inline]] inline void storeTransposed(float* data, std::int64_t at, std::int64_t quarter, const Tile& t)
{
    const __m128d(&h)[4][2] = t.half;
    float* row0 = data + at;
    float* row1 = row0 + quarter;
    float* row2 = row1 + quarter;
    float* row3 = row2 + quarter;
    store<Aligned>(row0, _mm_unpacklo_pd(h[0][0], h[2][0]));
    store<Aligned>(row0 + 4, _mm_unpacklo_pd(h[1][0], h[3][0]));
    store<Aligned>(row1, _mm_unpacklo_pd(h[0][1], h[2][1]));
    store<Aligned>(row1 + 4, _mm_unpacklo_pd(h[1][1], h[3][1]));
    store<Aligned>(row2, _mm_unpackhi_pd(h[0][0], h[2][0]));
    store<Aligned>(row2 + 4, _mm_unpackhi_pd(h[1][0], h[3][0]));
    store<Aligned>(row3, _mm_unpackhi_pd(h[0][1], h[2][1]));
    store<Aligned>(row3 + 4, _mm_unpackhi_pd(h[1][1], h[3][1]));
}

void swapValues(float* data, int a, int b)
{
    const float re = data[2 * a];
    const float im = data[2 * a + 1];
    data[2 * a] = data[2 * b];
    data[2 * a + 1] = data[2 * b + 1];
    data[2 * b] = re;
    data[2 * b + 1] = im;
}

template <bool Aligned>
void permuteInPlace(float* data, std::int64_t points, const std::int32_t* index)
{
    const std::int64_t quarter = points / 2; // floats
    for (std::int64_t j = points / 16 - 1; j >= 0; --j)
    {
        const std::int64_t own = 8 * j;
        const std::int64_t partner = index[j];
        if (partner < own)
            continue; // exchanged at the partner
        const Tile mine = loadTile<Aligned>(data, own, quarter);
        if (partner == own)
        {
            storeTransposed<Aligned>(data, own, quarter, mine);
            continue;
        }
        const Tile theirs = loadTile<Aligned>(data, partner, quarter);
        storeTransposed<Aligned>(data, partner, quarter, mine);
        storeTransposed<Aligned>(data, own, quarter, theirs);
    }
}

template <bool Aligned>
void permuteCopy(const float* src, float* dst, std::int64_t points, const std::int32_t* index)
{
    const std::int64_t quarter = points / 2; // floats
    const std::int64_t tiles = points / 16;
    if (points > kWalkDestinationAbove)
    {
        for (std::int64_t j = 0; j < tiles; ++j)
            storeTransposed<Aligned>(dst, 8 * j, quarter, loadTile<Aligned>(src, index[j], quarter));
        return;
    }
    for (std::int64_t j = tiles - 1; j >= 0; --j)
        storeTransposed<Aligned>(dst, index[j], quarter, loadTile<Aligned>(src, 8 * j, quarter));
}

bool isAligned16(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

constexpr int kReversed3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
} // namespace

void bitReversePermuteInPlaceComplexFloat_sse3(float* pData, std::int64_t iLength, const std::int32_t* pIndex)
{
    if (iLength == 8)
    {
        swapValues(pData, 1, 4);
        swapValues(pData, 3, 6);
    }
    else if (isAligned16(pData))
    {
        permuteInPlace<true>(pData, iLength, pIndex);
    }
    else
    {
        permuteInPlace<false>(pData, iLength, pIndex);
    }
}

void bitReversePermuteCopyComplexFloat_sse3(const float* pSrc, float* pDst, std::int64_t iLength,
                                            const std::int32_t* pIndex)
{
    if (iLength == 8)
    {
        for (int j = 0; j < 8; ++j)
        {
            pDst[2 * j] = pSrc[2 * kReversed3[j]];
            pDst[2 * j + 1] = pSrc[2 * kReversed3[j] + 1];
        }
    }
    else if (isAligned16(pSrc) && isAligned16(pDst))
    {
        permuteCopy<true>(pSrc, pDst, iLength, pIndex);
    }
    else
    {
        permuteCopy<false>(pSrc, pDst, iLength, pIndex);
    }
}
