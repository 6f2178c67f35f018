#pragma once

// The steps of the int16 norms, exact or modulo 2^32 wherever their elements
// go, so that every set that gives these results runs this one text: |x| and
// |a - b| as unsigned 16-bit values (the difference through a bias of 0x8000
// and two saturating subtractions), a head up to the first array's 16-byte
// boundary (8-byte for the sum of squares) when it is on its element grid
// and the count exceeds it, then 16 (8 for the differences) a step, then
// smaller pieces; the sum of squared differences is scalar throughout.
// Functions of internal linkage only (kernels/CMakeLists.txt); needs SSE3.

#include "kernels/common/KernelHelpers.h"

#include <emmintrin.h>
#include <pmmintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
namespace int16_norms
{
template <bool Aligned>
__m128i loadInt16(const std::int16_t* p)
{
    return Aligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(p))
                   : _mm_lddqu_si128(reinterpret_cast<const __m128i*>(p));
}

// The first count (at most 8) elements in their lanes, fill in the others.
__m128i firstInt16(const std::int16_t* p, std::int64_t count, std::int16_t fill)
{
    std::int16_t lanes[8] = {fill, fill, fill, fill, fill, fill, fill, fill};
    std::memcpy(lanes, p, static_cast<std::size_t>(count) * sizeof(std::int16_t));
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
}

std::int64_t elementAt(const std::int16_t* p, std::int64_t i)
{
    return loadElement(p, i);
}

// The elements up to p's `boundary`-byte boundary: none on it, and none at
// an odd address, which never reaches it; also none when the count does not
// exceed them, so that short arrays go to the tail pieces whole.
std::int64_t int16Head(const std::int16_t* p, std::int64_t n, std::uintptr_t boundary)
{
    const std::uintptr_t misalignment = address(p) & (boundary - 1);
    if ((misalignment & 1) != 0 || misalignment == 0)
        return 0;
    const std::int64_t head = static_cast<std::int64_t>((boundary - misalignment) / 2);
    return n > head ? head : 0;
}

// Hands piece(i, count) the elements from i towards end in pieces of 4, 2
// and 1, each while that many remain, so that fewer than 8 go in at most
// three calls; answers the index after them.
template <typename Piece>
std::int64_t takePieces(std::int64_t i, std::int64_t end, Piece piece)
{
    for (std::int64_t count = 4; count >= 1; count /= 2)
    {
        if (end - i >= count)
        {
            piece(i, count);
            i += count;
        }
    }
    return i;
}

// |x| as an unsigned 16-bit value: |-32768| = 32768.
__m128i magnitudeInt16(__m128i x)
{
    const __m128i sign = _mm_srai_epi16(x, 15);
    return _mm_sub_epi16(_mm_xor_si128(x, sign), sign);
}

// |a - b| as an unsigned 16-bit value: both moved to the unsigned range,
// then the two saturating differences, one of which is 0.
__m128i distanceInt16(__m128i a, __m128i b)
{
    const __m128i bias = _mm_set1_epi16(static_cast<std::int16_t>(0x8000));
    a = _mm_xor_si128(a, bias);
    b = _mm_xor_si128(b, bias);
    return _mm_or_si128(_mm_subs_epu16(a, b), _mm_subs_epu16(b, a));
}

// The unsigned 16-bit maximum, which SSE2 lacks.
__m128i largerUInt16(__m128i a, __m128i b)
{
    return _mm_add_epi16(_mm_subs_epu16(a, b), b);
}

// The eight 16-bit lanes folded by op into lane 0.
template <typename Op>
std::uint16_t foldInt16(__m128i x, Op op)
{
    x = op(x, _mm_srli_si128(x, 8));
    x = op(x, _mm_srli_si128(x, 4));
    x = op(x, _mm_srli_si128(x, 2));
    return static_cast<std::uint16_t>(_mm_cvtsi128_si32(x));
}

// The four 32-bit lanes as unsigned values, added.
std::uint32_t lanesInt32(__m128i x)
{
    std::uint32_t lanes[4];
    std::memcpy(lanes, &x, sizeof lanes);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// The 16-bit lanes widened without sign and added into the 32-bit lanes
// (lane j takes elements j and j + 4).
__m128i addWidened(__m128i acc, __m128i x)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_add_epi32(acc, _mm_add_epi32(_mm_unpacklo_epi16(x, zero), _mm_unpackhi_epi16(x, zero)));
}

// Pairs of squares (each pair at most 2^31, so unsigned) added into two
// 64-bit lanes.
__m128i addPairsOfSquares(__m128i acc, __m128i x)
{
    const __m128i pairs = _mm_madd_epi16(x, x);
    const __m128i zero = _mm_setzero_si128();
    return _mm_add_epi64(acc, _mm_add_epi64(_mm_unpacklo_epi32(pairs, zero), _mm_unpackhi_epi32(pairs, zero)));
}

std::int64_t lanesInt64(__m128i x)
{
    std::int64_t lanes[2];
    std::memcpy(lanes, &x, sizeof lanes);
    return lanes[0] + lanes[1];
}

template <bool Aligned>
std::int64_t minMaxBlocks(const std::int16_t* p, std::int64_t i, std::int64_t n, __m128i& low, __m128i& high)
{
    for (; n - i >= 16; i += 16)
    {
        const __m128i x0 = loadInt16<Aligned>(p + i);
        const __m128i x1 = loadInt16<Aligned>(p + i + 8);
        low = _mm_min_epi16(low, _mm_min_epi16(x0, x1));
        high = _mm_max_epi16(high, _mm_max_epi16(x0, x1));
    }
    return i;
}

std::int32_t maxAbsInt16(const std::int16_t* p, std::int64_t n)
{
    __m128i low = _mm_set1_epi16(32767);
    __m128i high = _mm_set1_epi16(-32768);
    const auto piece = [&](std::int64_t i, std::int64_t count) {
        low = _mm_min_epi16(low, firstInt16(p + i, count, 32767));
        high = _mm_max_epi16(high, firstInt16(p + i, count, -32768));
    };
    const std::int64_t head = int16Head(p, n, 16);
    std::int64_t i = takePieces(0, head, piece);
    i = (address(p + i) & 15) == 0 ? minMaxBlocks<true>(p, i, n, low, high) : minMaxBlocks<false>(p, i, n, low, high);
    for (std::int64_t count = 8; count >= 1; count /= 2)
    {
        if (n - i >= count)
        {
            piece(i, count);
            i += count;
        }
    }
    const std::int32_t smallest =
        static_cast<std::int16_t>(foldInt16(low, [](__m128i x, __m128i y) { return _mm_min_epi16(x, y); }));
    const std::int32_t largest =
        static_cast<std::int16_t>(foldInt16(high, [](__m128i x, __m128i y) { return _mm_max_epi16(x, y); }));
    const std::int32_t fromSmallest = smallest <= 0 ? -smallest : smallest;
    const std::int32_t fromLargest = largest <= 0 ? -largest : largest;
    return fromSmallest > fromLargest ? fromSmallest : fromLargest;
}

template <bool Aligned>
std::int64_t magnitudeBlocks(const std::int16_t* p, std::int64_t i, std::int64_t n, __m128i& acc0, __m128i& acc1)
{
    for (; n - i >= 16; i += 16)
    {
        acc0 = addWidened(acc0, magnitudeInt16(loadInt16<Aligned>(p + i)));
        acc1 = addWidened(acc1, magnitudeInt16(loadInt16<Aligned>(p + i + 8)));
    }
    return i;
}

std::uint32_t sumAbsInt16(const std::int16_t* p, std::int64_t n)
{
    std::int64_t total = 0;
    const auto single = [&](std::int64_t i) {
        const std::int64_t x = elementAt(p, i);
        total += x < 0 ? -x : x;
    };
    const std::int64_t head = int16Head(p, n, 16);
    std::int64_t i = 0;
    for (; i < head; ++i)
        single(i);
    __m128i acc0 = _mm_setzero_si128();
    __m128i acc1 = _mm_setzero_si128();
    i = (address(p + i) & 15) == 0 ? magnitudeBlocks<true>(p, i, n, acc0, acc1)
                                   : magnitudeBlocks<false>(p, i, n, acc0, acc1);
    if (n - i >= 8)
    {
        acc0 = addWidened(acc0, magnitudeInt16(loadInt16<false>(p + i)));
        i += 8;
    }
    if (n - i >= 4)
    {
        acc1 = addWidened(acc1, magnitudeInt16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i))));
        i += 4;
    }
    for (; i < n; ++i)
        single(i);
    return static_cast<std::uint32_t>(total) + lanesInt32(_mm_add_epi32(acc0, acc1));
}

template <bool Aligned>
std::int64_t squareBlocks(const std::int16_t* p, std::int64_t i, std::int64_t n, __m128i& acc)
{
    for (; n - i >= 16; i += 16)
    {
        acc = addPairsOfSquares(acc, loadInt16<Aligned>(p + i));
        acc = addPairsOfSquares(acc, loadInt16<Aligned>(p + i + 8));
    }
    return i;
}

std::int64_t sumSquaresInt16(const std::int16_t* p, std::int64_t n)
{
    std::int64_t total = 0;
    const auto single = [&](std::int64_t i) {
        const std::int64_t x = elementAt(p, i);
        total += x * x;
    };
    const std::int64_t head = int16Head(p, n, 8);
    std::int64_t i = 0;
    for (; i < head; ++i)
        single(i);
    __m128i acc = _mm_setzero_si128();
    i = (address(p + i) & 15) == 0 ? squareBlocks<true>(p, i, n, acc) : squareBlocks<false>(p, i, n, acc);
    if (n - i >= 8)
    {
        acc = addPairsOfSquares(acc, loadInt16<false>(p + i));
        i += 8;
    }
    if (n - i >= 4)
    {
        acc = addPairsOfSquares(acc, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i)));
        i += 4;
    }
    for (; i < n; ++i)
        single(i);
    return total + lanesInt64(acc);
}

// The differences of 8 a step from i, the first array on its boundary there
// when AlignedA, the second when AlignedB.
template <bool AlignedA, bool AlignedB, typename Take>
std::int64_t distanceBlocks(const std::int16_t* a, const std::int16_t* b, std::int64_t i, std::int64_t n, Take take)
{
    for (; n - i >= 8; i += 8)
        take(distanceInt16(loadInt16<AlignedA>(a + i), loadInt16<AlignedB>(b + i)));
    return i;
}

template <typename Take>
std::int64_t distances(const std::int16_t* a, const std::int16_t* b, std::int64_t i, std::int64_t n, Take take)
{
    if ((address(a + i) & 15) != 0)
        return distanceBlocks<false, false>(a, b, i, n, take);
    return (address(b + i) & 15) == 0 ? distanceBlocks<true, true>(a, b, i, n, take)
                                      : distanceBlocks<true, false>(a, b, i, n, take);
}

std::int64_t maxAbsDiffInt16(const std::int16_t* a, const std::int16_t* b, std::int64_t n)
{
    __m128i largest = _mm_setzero_si128();
    const auto piece = [&](std::int64_t i, std::int64_t count) {
        largest = largerUInt16(largest, distanceInt16(firstInt16(a + i, count, 0), firstInt16(b + i, count, 0)));
    };
    const std::int64_t head = int16Head(a, n, 16);
    std::int64_t i = takePieces(0, head, piece);
    i = distances(a, b, i, n, [&largest](__m128i d) { largest = largerUInt16(largest, d); });
    takePieces(i, n, piece);
    return foldInt16(largest, [](__m128i x, __m128i y) { return largerUInt16(x, y); });
}

std::int64_t sumAbsDiffInt16(const std::int16_t* a, const std::int16_t* b, std::int64_t n)
{
    std::int64_t total = 0;
    const auto single = [&](std::int64_t i) {
        const std::int64_t d = elementAt(a, i) - elementAt(b, i);
        total += d < 0 ? -d : d;
    };
    const std::int64_t head = int16Head(a, n, 16);
    std::int64_t i = 0;
    for (; i < head; ++i)
        single(i);
    __m128i acc = _mm_setzero_si128();
    i = distances(a, b, i, n, [&acc](__m128i d) { acc = addWidened(acc, d); });
    for (; i < n; ++i)
        single(i);
    std::uint32_t lanes[4];
    std::memcpy(lanes, &acc, sizeof lanes);
    return total + lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

// Two a step from the last element backwards, then element 0 of an odd
// count.
std::int64_t sumSquaredDiffInt16(const std::int16_t* a, const std::int16_t* b, std::int64_t n)
{
    const auto square = [a, b](std::int64_t i) {
        const std::int64_t d = elementAt(a, i) - elementAt(b, i);
        return d * d;
    };
    std::int64_t total = 0;
    std::int64_t i = n - 1;
    for (; i >= 1; i -= 2)
    {
        total += square(i);
        total += square(i - 1);
    }
    if (i == 0)
        total += square(0);
    return total;
}

} // namespace int16_norms
} // namespace
