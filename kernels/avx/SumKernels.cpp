// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/SumKernels.h"

#include "kernels/common/KernelHelpers.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
constexpr std::int64_t kBlock = 8192;
// The steps of the last 0 to 7 elements: 4, a pair, 1.
constexpr std::int64_t kLastSteps[] = {4, 2, 1};

// Elements from a 4-byte aligned p to the next boundary of `bytes`.
std::int64_t elementsToBoundary(const float* p, std::uintptr_t bytes)
{
    return static_cast<std::int64_t>(((bytes - (address(p) & (bytes - 1))) & (bytes - 1)) / 4);
}

std::int64_t smaller(std::int64_t a, std::int64_t b)
{
    return a < b ? a : b;
}

// Lanes 0-3 of v into d, then lanes 4-7.
__m256d addLanes(__m256d d, __m256 v)
{
    d = _mm256_add_pd(d, _mm256_cvtps_pd(_mm256_castps256_ps128(v)));
    return _mm256_add_pd(d, _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)));
}

// (l0 + l1) + (l2 + l3)
double foldLanes(__m256d d)
{
    const __m128d pairs = _mm_hadd_pd(_mm256_castpd256_pd128(d), _mm256_extractf128_pd(d, 1));
    return _mm_cvtsd_f64(_mm_add_sd(pairs, _mm_unpackhi_pd(pairs, pairs)));
}

__m256d laneZero(double x)
{
    return _mm256_set_pd(0.0, 0.0, 0.0, x);
}

// The first count (1 to 4) elements from p in the lanes they name, zeros in
// the others: the accumulators start from +0 and so never hold -0, and
// adding +0 to a lane changes nothing.
__m256 firstLanes(const float* p, std::int64_t count)
{
    float lanes[8] = {};
    std::memcpy(lanes, p, static_cast<std::size_t>(count) * sizeof(float));
    return _mm256_loadu_ps(lanes);
}

// The float schemes behind hint 1: sums (and squares when Squares) of
// blocks of 8192 and of the rest, added into double totals as the header
// describes.
template <bool Squares>
struct BlockedMoments
{
    __m256d sum;
    __m256d squares;

    // x into a, x * x into b.
    static void take(__m256 x, __m256& a, __m256& b)
    {
        a = _mm256_add_ps(a, x);
        if (Squares)
            b = _mm256_add_ps(b, _mm256_mul_ps(x, x));
    }

    // Groups of 32 from the 32-byte boundary at i while 32 remain before
    // end. The accumulators live in locals: stores through the references
    // could alias the loads (__m256 may alias float) and would keep them in
    // memory.
    static void groups(const float* p, std::int64_t& i, std::int64_t end, __m256 (&a)[4], __m256 (&b)[4])
    {
        __m256 a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        __m256 b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
        for (; end - i >= 32; i += 32)
        {
            take(_mm256_load_ps(p + i), a0, b0);
            take(_mm256_load_ps(p + i + 8), a1, b1);
            take(_mm256_load_ps(p + i + 16), a2, b2);
            take(_mm256_load_ps(p + i + 24), a3, b3);
        }
        a[0] = a0, a[1] = a1, a[2] = a2, a[3] = a3;
        b[0] = b0, b[1] = b1, b[2] = b2, b[3] = b3;
    }

    static __m256 combine(const __m256 (&a)[4])
    {
        return _mm256_add_ps(_mm256_add_ps(a[0], a[2]), _mm256_add_ps(a[1], a[3]));
    }

    void addBlock(__m256 a, __m256 b)
    {
        sum = addLanes(sum, a);
        if (Squares)
            squares = addLanes(squares, b);
    }

    void run(const float* p, std::int64_t i, std::int64_t n)
    {
        for (; n - i >= kBlock; i += kBlock)
        {
            __m256 a[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
            __m256 b[4] = {a[0], a[0], a[0], a[0]};
            std::int64_t k = i;
            groups(p, k, i + kBlock, a, b);
            addBlock(combine(a), Squares ? combine(b) : a[0]);
        }

        __m256 a[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
        __m256 b[4] = {a[0], a[0], a[0], a[0]};
        groups(p, i, n, a, b);
        __m256 a1 = _mm256_add_ps(a[0], a[2]);
        __m256 a2 = _mm256_add_ps(a[1], a[3]);
        __m256 b1 = _mm256_add_ps(b[0], b[2]);
        __m256 b2 = _mm256_add_ps(b[1], b[3]);
        if (n - i >= 16)
        {
            take(_mm256_load_ps(p + i), a1, b1);
            take(_mm256_load_ps(p + i + 8), a2, b2);
            i += 16;
        }
        __m256 va = _mm256_add_ps(a1, a2);
        __m256 vb = _mm256_add_ps(b1, b2);
        if (n - i >= 8)
        {
            take(_mm256_load_ps(p + i), va, vb);
            i += 8;
        }
        for (const std::int64_t lanes : kLastSteps)
        {
            if (n - i >= lanes)
            {
                take(firstLanes(p + i, lanes), va, vb);
                i += lanes;
            }
        }
        addBlock(va, vb);
    }
};

// Hint 1 on a 4-byte aligned source: the float head, then the blocks.
template <bool Squares>
BlockedMoments<Squares> blockedMoments(const float* p, std::int64_t n)
{
    const std::int64_t head = smaller(elementsToBoundary(p, 32), n);
    float headSum = 0.0f;
    float headSquares = 0.0f;
    for (std::int64_t i = 0; i < head; ++i)
    {
        headSum += p[i];
        headSquares += p[i] * p[i];
    }
    BlockedMoments<Squares> moments{laneZero(headSum), laneZero(headSquares)};
    moments.run(p, head, n);
    return moments;
}

struct Moments
{
    double sum;
    double squares;
};

// In double, in order, one element at a time.
Moments orderedMoments(const float* p, std::int64_t n)
{
    Moments m{0.0, 0.0};
    for (std::int64_t i = 0; i < n; ++i)
    {
        const double x = loadElement(p, i);
        m.sum += x;
        m.squares += x * x;
    }
    return m;
}

// Any hint but 1 on a 4-byte aligned source.
Moments doubleMoments(const float* p, std::int64_t n)
{
    const std::int64_t head = smaller(elementsToBoundary(p, 16), n);
    double headSum = 0.0;
    double headSquares = 0.0;
    for (std::int64_t i = 0; i < head; ++i)
    {
        const double x = p[i];
        headSum += x;
        headSquares += x * x;
    }
    __m256d s[4] = {laneZero(headSum), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
    __m256d q[4] = {laneZero(headSquares), _mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
    const auto addGroup = [&](int j, __m256d x) {
        s[j] = _mm256_add_pd(s[j], x);
        q[j] = _mm256_add_pd(q[j], _mm256_mul_pd(x, x));
    };
    std::int64_t i = head;
    for (; n - i >= 16; i += 16)
    {
        for (int j = 0; j < 4; ++j)
            addGroup(j, _mm256_cvtps_pd(_mm_load_ps(p + i + 4 * j)));
    }
    if (n - i >= 8)
    {
        addGroup(0, _mm256_cvtps_pd(_mm_load_ps(p + i)));
        addGroup(1, _mm256_cvtps_pd(_mm_load_ps(p + i + 4)));
        i += 8;
    }
    if (n - i >= 4)
    {
        addGroup(0, _mm256_cvtps_pd(_mm_load_ps(p + i)));
        i += 4;
    }
    if (n - i >= 2)
    {
        addGroup(0, _mm256_set_pd(0.0, 0.0, p[i + 1], p[i]));
        i += 2;
    }
    if (n - i >= 1)
        addGroup(0, laneZero(p[i]));
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(s[0], s[1]), _mm256_add_pd(s[2], s[3]));
    const __m256d squares = _mm256_add_pd(_mm256_add_pd(q[0], q[1]), _mm256_add_pd(q[2], q[3]));
    return {foldLanes(sum), foldLanes(squares)};
}

double squareRoot(double x)
{
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(x)));
}
} // namespace

KernelStatus computeMean_avx(const float* pSrc, int iLength, float* pMean, int iHint)
{
    if (pSrc == nullptr || pMean == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    *pMean = meanFloat_avx(pSrc, iLength, iHint);
    return kernelOk;
}

KernelStatus computeStdDev_avx(const float* pSrc, int iLength, float* pStdDev, int iHint)
{
    if (pSrc == nullptr || pStdDev == nullptr)
        return kernelNullPointer;
    if (iLength < 2)
        return kernelBadLength;
    stdDevFloat_avx(pSrc, iLength, pStdDev, iHint);
    return kernelOk;
}

float meanFloat_avx(const float* pSrc, int iCount, int iHint)
{
    return static_cast<float>(sumKernel_avx(pSrc, iCount, iHint) / static_cast<double>(iCount));
}

float stdDevFloat_avx(const float* pSrc, int iCount, float* pStdDev, int iHint)
{
    const std::int64_t n = iCount;
    Moments m;
    if ((address(pSrc) & 3) != 0)
        m = orderedMoments(pSrc, n);
    else if (iHint == 1)
    {
        const BlockedMoments<true> blocked = blockedMoments<true>(pSrc, n);
        m = {foldLanes(blocked.sum), foldLanes(blocked.squares)};
    }
    else
        m = doubleMoments(pSrc, n);

    const double count = static_cast<double>(iCount);
    const double numerator = count * m.squares - m.sum * m.sum;
    // Not positive: constant data rounded to zero or below, or NaN.
    const float result = numerator > 0.0 ? static_cast<float>(squareRoot(numerator / ((count - 1.0) * count))) : 0.0f;
    *pStdDev = result;
    return result;
}

double sumKernel_avx(const float* pSrc, int iLength, int iHint)
{
    double sum = 0.0;
    if (iHint == 1)
        sumBlockedKernel_avx(pSrc, iLength, &sum);
    else
        sumDoubleKernel_avx(pSrc, iLength, &sum);
    return static_cast<float>(sum);
}

void sumDoubleKernel_avx(const float* pSrc, int iLength, double* pSum)
{
    const std::int64_t n = iLength;
    const std::int64_t head = elementsToBoundary(pSrc, 32);
    if ((address(pSrc) & 3) != 0 || n < head + 8)
    {
        *pSum = orderedMoments(pSrc, n).sum;
        return;
    }
    double s = 0.0;
    for (std::int64_t i = 0; i < head; ++i)
        s += pSrc[i];
    __m256d low = laneZero(s);          // partials 0-3
    __m256d high = _mm256_setzero_pd(); // partials 4-7
    const std::int64_t end = head + (n - head) / 8 * 8;
    for (std::int64_t i = head; i < end; i += 8)
    {
        const __m256 x = _mm256_load_ps(pSrc + i);
        low = _mm256_add_pd(low, _mm256_cvtps_pd(_mm256_castps256_ps128(x)));
        high = _mm256_add_pd(high, _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)));
    }
    const __m256d q = _mm256_add_pd(low, high);
    const __m128d halves = _mm_add_pd(_mm256_castpd256_pd128(q), _mm256_extractf128_pd(q, 1)); // q0 + q2, q1 + q3
    double total = _mm_cvtsd_f64(_mm_add_sd(halves, _mm_unpackhi_pd(halves, halves)));
    for (std::int64_t i = end; i < n; ++i)
        total += pSrc[i];
    *pSum = total;
}

void sumBlockedKernel_avx(const float* pSrc, int iLength, double* pSum)
{
    if ((address(pSrc) & 3) != 0)
    {
        sumDoubleKernel_avx(pSrc, iLength, pSum);
        return;
    }
    *pSum = foldLanes(blockedMoments<false>(pSrc, iLength).sum);
}
