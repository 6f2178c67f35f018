// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/ExtremumKernels.h"

#include "kernels/avx/Vec.h"
#include "kernels/common/KernelHelpers.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
// The float lane indices are exact below 2^24: longer arrays are searched in
// chunks of this many elements.
constexpr std::int64_t kIndexChunk = std::int64_t{1} << 24;
// Up to this count the entry points scan inline.
constexpr int kInlineScanMax = 33;
// The index of a lane that is not a candidate in the inline scan.
constexpr std::int32_t kNoCandidate = 0x7FFFFFFF;

// Eight all-ones lanes then eight clear ones: the eight lanes from
// 8 - count select the first count elements.
constexpr std::int32_t kLaneMasks[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

std::int64_t smaller(std::int64_t a, std::int64_t b)
{
    return a < b ? a : b;
}

// ---- Searches with an index ----

// x beats best: strictly greater (smaller), so NaN never does.
template <bool Max>
bool beats(float x, float best)
{
    return Max ? x > best : x < best;
}

template <bool Max>
__m256 beats(__m256 x, __m256 best)
{
    return _mm256_cmp_ps(x, best, Max ? _CMP_GT_OQ : _CMP_LT_OQ);
}

template <bool Max>
__m128 beats(__m128 x, __m128 best)
{
    return _mm_cmp_ps(x, best, Max ? _CMP_GT_OQ : _CMP_LT_OQ);
}

__m256 firstLanes(std::int64_t count)
{
    return _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneMasks + 8 - count)));
}

// Eight lanes of the best value so far and its index.
template <bool Max>
struct Lanes
{
    __m256 value;
    __m256 index;

    // The lanes of `wins` take x and its position.
    void take(__m256 x, __m256 position, __m256 wins)
    {
        value = vec::select(wins, x, value);
        index = vec::select(wins, position, index);
    }

    void take(__m256 x, __m256 position) { take(x, position, beats<Max>(x, value)); }

    // Only the lanes of `lanes` take part.
    void takeSome(__m256 x, __m256 position, __m256 lanes)
    {
        take(x, position, _mm256_and_ps(beats<Max>(x, value), lanes));
    }

    // Another lane set's lanes win where their value beats, or equals with
    // a smaller index.
    void merge(__m256 otherValue, __m256 otherIndex)
    {
        const __m256 smallerIndex =
            _mm256_and_ps(_mm256_cmp_ps(otherValue, value, _CMP_EQ_OQ), _mm256_cmp_ps(otherIndex, index, _CMP_LT_OQ));
        take(otherValue, otherIndex, _mm256_or_ps(beats<Max>(otherValue, value), smallerIndex));
    }
};

struct Found
{
    float value;
    float index;
};

// The eight-lane search of n >= 1 elements from a 4-byte aligned p, every
// lane starting from (seedValue, seedIndex). Two lane sets take the two
// vectors of a step, so that the comparisons of one step overlap; the first
// index on ties is kept all the same, by the merge rule.
template <bool Max>
Found searchLanes(const float* p, std::int64_t n, float seedValue, float seedIndex)
{
    const __m256 steps = _mm256_set_ps(7.0f, 6.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.0f);
    Lanes<Max> a{_mm256_set1_ps(seedValue), _mm256_set1_ps(seedIndex)};
    Lanes<Max> b = a;
    std::int64_t i = 0;
    if (const std::uintptr_t misalignment = address(p) & 31; misalignment != 0)
    {
        const std::int64_t head = smaller(static_cast<std::int64_t>(8 - misalignment / 4), n);
        const __m256 lanes = firstLanes(head);
        a.takeSome(_mm256_maskload_ps(p, _mm256_castps_si256(lanes)), steps, lanes);
        i = head;
    }
    const __m256 eight = _mm256_set1_ps(8.0f);
    const __m256 sixteen = _mm256_set1_ps(16.0f);
    __m256 position = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(i)), steps);
    for (; n - i >= 16; i += 16)
    {
        a.take(_mm256_load_ps(p + i), position);
        b.take(_mm256_load_ps(p + i + 8), _mm256_add_ps(position, eight));
        position = _mm256_add_ps(position, sixteen);
    }
    if (n - i >= 8)
    {
        a.take(_mm256_load_ps(p + i), position);
        position = _mm256_add_ps(position, eight);
        i += 8;
    }
    if (n > i)
    {
        const __m256 lanes = firstLanes(n - i);
        a.takeSome(_mm256_maskload_ps(p + i, _mm256_castps_si256(lanes)), position, lanes);
    }

    a.merge(b.value, b.index);
    a.merge(_mm256_permute2f128_ps(a.value, a.value, 1), _mm256_permute2f128_ps(a.index, a.index, 1));
    a.merge(_mm256_permute_ps(a.value, 0x4E), _mm256_permute_ps(a.index, 0x4E));
    a.merge(_mm256_permute_ps(a.value, 0xB1), _mm256_permute_ps(a.index, 0xB1));
    return {_mm256_cvtss_f32(a.value), _mm256_cvtss_f32(a.index)};
}

// The sequential rule from element `from` on, one element at a time.
template <bool Max>
void scan(const float* p, std::int64_t from, std::int64_t n, float& best, std::int64_t& index)
{
    for (std::int64_t i = from; i < n; ++i)
    {
        const float x = loadElement(p, i);
        if (beats<Max>(x, best))
        {
            best = x;
            index = i;
        }
    }
}

// From 34 elements on a 4-byte aligned p: the eight-lane search in chunks
// whose indices stay exact. A later chunk starts from the best so far with
// index -1, which it keeps unless one of its elements beats the best.
template <bool Max>
void searchChunks(const float* p, std::int64_t n, float* pBest, int* piIndex)
{
    const Found first = searchLanes<Max>(p, smaller(n, kIndexChunk), p[0], 0.0f);
    float best = first.value;
    std::int64_t index = static_cast<std::int64_t>(first.index);
    // A NaN best is element 0, which nothing can beat.
    for (std::int64_t start = kIndexChunk; start < n && best == best; start += kIndexChunk)
    {
        const Found chunk = searchLanes<Max>(p + start, smaller(n - start, kIndexChunk), best, -1.0f);
        if (chunk.index >= 0.0f)
        {
            best = chunk.value;
            index = start + static_cast<std::int64_t>(chunk.index);
        }
    }
    *pBest = best;
    *piIndex = static_cast<int>(index);
}

// Up to 33 elements: elements 1 on by the element-wise loop skeleton (head
// to element 1's 32-byte boundary, blocks of 8 as two four-lane vectors
// while head + 8 remain, a scalar tail), the lanes starting from the best
// so far. After the blocks the best lane value, and the smallest index of
// the lanes that hold it (0x7FFFFFFF for the others), by 128-bit signed
// integer minima.
template <bool Max>
void scanShort(const float* p, int n, float* pBest, int* piIndex)
{
    float best = loadElement(p, 0);
    std::int64_t index = 0;
    std::int64_t i = 1;
    const std::uintptr_t misalignment = address(p + 1) & 31;
    const std::int64_t head = misalignment == 0 ? 0 : static_cast<std::int64_t>((32 - misalignment) / 4);
    // Nothing beats a NaN first element: the scalar scan keeps it.
    if (best == best && (misalignment & 3) == 0 && n - 1 >= head + 8)
    {
        scan<Max>(p, 1, 1 + head, best, index);
        i = 1 + head;
        __m128 valueA = _mm_set1_ps(best);
        __m128 valueB = valueA;
        __m128i indexA = _mm_set1_epi32(static_cast<int>(index));
        __m128i indexB = indexA;
        __m128i position = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(i)), _mm_set_epi32(3, 2, 1, 0));
        const __m128i four = _mm_set1_epi32(4);
        for (; n - i >= 8; i += 8)
        {
            const __m128 xA = _mm_load_ps(p + i);
            const __m128 xB = _mm_load_ps(p + i + 4);
            const __m128 winsA = beats<Max>(xA, valueA);
            const __m128 winsB = beats<Max>(xB, valueB);
            valueA = vec::select(winsA, xA, valueA);
            valueB = vec::select(winsB, xB, valueB);
            indexA = vec::select(winsA, position, indexA);
            position = _mm_add_epi32(position, four);
            indexB = vec::select(winsB, position, indexB);
            position = _mm_add_epi32(position, four);
        }
        // No lane holds NaN: the lane extreme is well defined.
        __m128 top = Max ? _mm_max_ps(valueA, valueB) : _mm_min_ps(valueA, valueB);
        top = Max ? _mm_max_ps(top, _mm_permute_ps(top, 0x4E)) : _mm_min_ps(top, _mm_permute_ps(top, 0x4E));
        top = Max ? _mm_max_ps(top, _mm_permute_ps(top, 0xB1)) : _mm_min_ps(top, _mm_permute_ps(top, 0xB1));
        const __m128i none = _mm_set1_epi32(kNoCandidate);
        __m128i first = _mm_min_epi32(vec::select(_mm_cmpeq_ps(valueA, top), indexA, none),
                                      vec::select(_mm_cmpeq_ps(valueB, top), indexB, none));
        first = _mm_min_epi32(first, _mm_shuffle_epi32(first, 0x4E));
        first = _mm_min_epi32(first, _mm_shuffle_epi32(first, 0xB1));
        index = _mm_cvtsi128_si32(first);
        // The element itself: +0 and -0 count as equal above.
        best = loadElement(p, index);
    }
    scan<Max>(p, i, n, best, index);
    *pBest = best;
    *piIndex = static_cast<int>(index);
}

template <bool Max>
KernelStatus findExtreme(const float* pSrc, int iLength, float* pBest, int* piIndex)
{
    if (pSrc == nullptr || pBest == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    if (piIndex == nullptr)
        return Max ? findMaxValueFloat_avx(pSrc, iLength, pBest) : findMinValueFloat_avx(pSrc, iLength, pBest);
    if (iLength <= kInlineScanMax)
        scanShort<Max>(pSrc, iLength, pBest, piIndex);
    else if ((address(pSrc) & 3) != 0)
    {
        // The lanes need whole floats.
        float best = loadElement(pSrc, 0);
        std::int64_t index = 0;
        scan<Max>(pSrc, 1, iLength, best, index);
        *pBest = best;
        *piIndex = static_cast<int>(index);
    }
    else
        searchChunks<Max>(pSrc, iLength, pBest, piIndex);
    return kernelOk;
}

template <bool Max>
void findExtremeFloat(const float* pSrc, int iCount, float* pBest, int* piIndex)
{
    const Found found = searchLanes<Max>(pSrc, iCount, pSrc[0], 0.0f);
    *pBest = found.value;
    *piIndex = static_cast<int>(found.index);
}

// ---- Value-only searches ----

// acc = (acc > x) ? acc : x, or (acc < x) ? acc : x: the processor's
// maximum and minimum with the accumulator as first operand.
template <bool Max>
__m128 fold(__m128 acc, __m128 x)
{
    return Max ? _mm_max_ps(acc, x) : _mm_min_ps(acc, x);
}

template <bool Max>
__m128d fold(__m128d acc, __m128d x)
{
    return Max ? _mm_max_pd(acc, x) : _mm_min_pd(acc, x);
}

template <bool Max>
__m128i fold(__m128i acc, __m128i x)
{
    return Max ? _mm_max_epi16(acc, x) : _mm_min_epi16(acc, x);
}

template <bool Max, typename T>
T foldScalar(T acc, T x)
{
    return Max ? (acc > x ? acc : x) : (acc < x ? acc : x);
}

// Lane 0 with lane 2, lane 1 with lane 3, then those two.
template <bool Max>
float foldLanes(__m128 acc)
{
    const __m128 pairs = fold<Max>(acc, _mm_movehl_ps(acc, acc));
    return _mm_cvtss_f32(fold<Max>(pairs, _mm_movehdup_ps(pairs)));
}

// Four copies of the accumulator take four vectors, folded as (first with
// third) with (second with fourth).
template <bool Max, typename V>
V foldFour(V acc, V x0, V x1, V x2, V x3)
{
    return fold<Max>(fold<Max>(fold<Max>(acc, x0), fold<Max>(acc, x2)),
                     fold<Max>(fold<Max>(acc, x1), fold<Max>(acc, x3)));
}

template <bool Max>
float valueKernel(const float* p, std::int64_t n)
{
    const float first = loadElement(p, 0);
    std::int64_t i = 0;
    if ((address(p) & 3) != 0)
    {
        __m128 acc = _mm_set1_ps(first);
        for (; n - i >= 4; i += 4)
            acc = fold<Max>(acc, _mm_loadu_ps(p + i));
        float result = foldLanes<Max>(acc);
        for (; i < n; ++i)
            result = foldScalar<Max>(result, loadElement(p, i));
        return result;
    }

    float lane0 = first;
    for (; i < n && (address(p + i) & 15) != 0; ++i)
        lane0 = foldScalar<Max>(lane0, p[i]);
    if (i == n)
        return lane0;
    __m128 acc = _mm_move_ss(_mm_set1_ps(first), _mm_set_ss(lane0));
    if ((address(p + i) & 31) == 16)
    {
        if (n - i < 4)
        {
            for (; i < n; ++i)
                lane0 = foldScalar<Max>(lane0, p[i]);
            return lane0;
        }
        acc = fold<Max>(acc, _mm_load_ps(p + i));
        i += 4;
    }
    for (; n - i >= 16; i += 16)
        acc = foldFour<Max>(acc, _mm_load_ps(p + i), _mm_load_ps(p + i + 4), _mm_load_ps(p + i + 8),
                            _mm_load_ps(p + i + 12));
    for (; n - i >= 4; i += 4)
        acc = fold<Max>(acc, _mm_load_ps(p + i));
    float result = foldLanes<Max>(acc);
    for (; i < n; ++i)
        result = foldScalar<Max>(result, p[i]);
    return result;
}

template <bool Max>
double valueDouble(const double* p, std::int64_t n)
{
    __m128d acc = _mm_set1_pd(loadElement(p, 0));
    std::int64_t i = 0;
    for (; n - i >= 8; i += 8)
        acc = foldFour<Max>(acc, _mm_loadu_pd(p + i), _mm_loadu_pd(p + i + 2), _mm_loadu_pd(p + i + 4),
                            _mm_loadu_pd(p + i + 6));
    for (; n - i >= 2; i += 2)
        acc = fold<Max>(acc, _mm_loadu_pd(p + i));
    double result = foldScalar<Max>(_mm_cvtsd_f64(acc), _mm_cvtsd_f64(_mm_unpackhi_pd(acc, acc)));
    for (; i < n; ++i)
        result = foldScalar<Max>(result, loadElement(p, i));
    return result;
}

__m128i loadInt16s(const std::int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Four (two) elements from p repeated over the eight lanes.
__m128i repeatFour(const std::int16_t* p)
{
    long long bits;
    std::memcpy(&bits, p, sizeof bits);
    return _mm_set1_epi64x(bits);
}

__m128i repeatTwo(const std::int16_t* p)
{
    int bits;
    std::memcpy(&bits, p, sizeof bits);
    return _mm_set1_epi32(bits);
}

template <bool Max>
std::int16_t valueInt16(const std::int16_t* p, std::int64_t n)
{
    if (n == 1)
        return loadElement(p, 0);
    __m128i acc;
    if (n < 4)
        acc = fold<Max>(repeatTwo(p), repeatTwo(p + n - 2));
    else if (n < 8)
        acc = fold<Max>(repeatFour(p), repeatFour(p + n - 4));
    else
    {
        acc = loadInt16s(p);
        std::int64_t i = 8;
        for (; n - i >= 32; i += 32)
            acc = foldFour<Max>(acc, loadInt16s(p + i), loadInt16s(p + i + 8), loadInt16s(p + i + 16),
                                loadInt16s(p + i + 24));
        for (; n - i >= 8; i += 8)
            acc = fold<Max>(acc, loadInt16s(p + i));
        if (n > i)
            acc = fold<Max>(acc, loadInt16s(p + n - 8));
    }
    acc = fold<Max>(acc, _mm_shuffle_epi32(acc, 0x4E));
    acc = fold<Max>(acc, _mm_shuffle_epi32(acc, 0xB1));
    acc = fold<Max>(acc, _mm_shufflelo_epi16(acc, 0xB1));
    return static_cast<std::int16_t>(_mm_cvtsi128_si32(acc));
}

template <bool Max>
KernelStatus findExtremeValue(const float* pSrc, int iCount, float* pOut)
{
    if (pSrc == nullptr || pOut == nullptr)
        return kernelNullPointer;
    if (iCount <= 0)
        return kernelBadLength;
    *pOut = valueKernel<Max>(pSrc, iCount);
    return kernelOk;
}
} // namespace

KernelStatus findMax_avx(const float* pSrc, int iLength, float* pMax, int* piIndex)
{
    return findExtreme<true>(pSrc, iLength, pMax, piIndex);
}

KernelStatus findMin_avx(const float* pSrc, int iLength, float* pMin, int* piIndex)
{
    return findExtreme<false>(pSrc, iLength, pMin, piIndex);
}

void findMaxFloat_avx(const float* pSrc, int iCount, float* pMax, int* piIndex)
{
    findExtremeFloat<true>(pSrc, iCount, pMax, piIndex);
}

void findMinFloat_avx(const float* pSrc, int iCount, float* pMin, int* piIndex)
{
    findExtremeFloat<false>(pSrc, iCount, pMin, piIndex);
}

KernelStatus findMaxValueFloat_avx(const float* pSrc, int iCount, float* pMax)
{
    return findExtremeValue<true>(pSrc, iCount, pMax);
}

KernelStatus findMinValueFloat_avx(const float* pSrc, int iCount, float* pMin)
{
    return findExtremeValue<false>(pSrc, iCount, pMin);
}

void maxValueKernel_avx(const float* pSrc, int iLength, float* pOut)
{
    *pOut = valueKernel<true>(pSrc, iLength);
}

void minValueKernel_avx(const float* pSrc, int iLength, float* pOut)
{
    *pOut = valueKernel<false>(pSrc, iLength);
}

void maxValueDouble_avx(const double* pSrc, int iLength, double* pOut)
{
    *pOut = valueDouble<true>(pSrc, iLength);
}

void minValueDouble_avx(const double* pSrc, int iLength, double* pOut)
{
    *pOut = valueDouble<false>(pSrc, iLength);
}

void maxValueInt16_avx(const std::int16_t* pSrc, int iLength, std::int16_t* pOut)
{
    *pOut = valueInt16<true>(pSrc, iLength);
}

void minValueInt16_avx(const std::int16_t* pSrc, int iLength, std::int16_t* pOut)
{
    *pOut = valueInt16<false>(pSrc, iLength);
}
