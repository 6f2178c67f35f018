// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/RealFftSplitSteps.h"

#include <immintrin.h>

#include <cstdint>

namespace
{
// From this many complex points the tables are two-level.
constexpr std::int64_t kTwoLevelPoints = std::int64_t{1} << 18;
constexpr std::int64_t kFinePairs = 1024;
constexpr std::int64_t kStepsPerCoarsePair = kFinePairs / 8;

struct Complex8
{
    __m256 re;
    __m256 im;
};

// Slots k..k+7 in split form; the lanes hold k + 0, 1, 4, 5, 2, 3, 6, 7.
[[gnu::always_inline]] inline Complex8 loadFront(const float* p, std::int64_t k)
{
    const __m256 low = _mm256_loadu_ps(p + 2 * k);
    const __m256 high = _mm256_loadu_ps(p + 2 * k + 8);
    return {_mm256_shuffle_ps(low, high, 0x88), _mm256_shuffle_ps(low, high, 0xDD)};
}

[[gnu::always_inline]] inline void storeFront(float* p, std::int64_t k, Complex8 x)
{
    _mm256_storeu_ps(p + 2 * k, _mm256_unpacklo_ps(x.re, x.im));
    _mm256_storeu_ps(p + 2 * k + 8, _mm256_unpackhi_ps(x.re, x.im));
}

// The back partners of the front lanes: slots top - 0, 1, 4, 5, 2, 3, 6, 7.
[[gnu::always_inline]] inline Complex8 loadBack(const float* p, std::int64_t top)
{
    const __m256 low = _mm256_loadu_ps(p + 2 * (top - 7));
    const __m256 high = _mm256_loadu_ps(p + 2 * (top - 3));
    const __m256 highSwapped = _mm256_permute2f128_ps(high, high, 1);
    const __m256 lowSwapped = _mm256_permute2f128_ps(low, low, 1);
    return {_mm256_shuffle_ps(highSwapped, lowSwapped, 0x22), _mm256_shuffle_ps(highSwapped, lowSwapped, 0x77)};
}

[[gnu::always_inline]] inline void storeBack(float* p, std::int64_t top, Complex8 x)
{
    const __m256 highSwapped = _mm256_permute_ps(_mm256_unpacklo_ps(x.re, x.im), 0x4E);
    const __m256 lowSwapped = _mm256_permute_ps(_mm256_unpackhi_ps(x.re, x.im), 0x4E);
    _mm256_storeu_ps(p + 2 * (top - 3), _mm256_permute2f128_ps(highSwapped, highSwapped, 1));
    _mm256_storeu_ps(p + 2 * (top - 7), _mm256_permute2f128_ps(lowSwapped, lowSwapped, 1));
}

// The 8 table pairs of one step (stored high first: k = 2, 1, 4, 3, ...),
// their first and second values in the front lanes' order.
[[gnu::always_inline]] inline Complex8 loadTablePairs(const float* table)
{
    const __m256 low = _mm256_load_ps(table);
    const __m256 high = _mm256_load_ps(table + 8);
    return {_mm256_shuffle_ps(low, high, 0x22), _mm256_shuffle_ps(low, high, 0x77)};
}

// W^k of a two-level table: coarse pair times fine pair.
[[gnu::always_inline]] inline Complex8 twoLevelTwiddle(__m256 coarseRe, __m256 coarseIm, Complex8 fine)
{
    return {coarseRe * fine.re - coarseIm * fine.im, coarseRe * fine.im + coarseIm * fine.re};
}

// One forward step with the one-level pairs (A, B) = (cos/2, 1/2 - sin/2).
[[gnu::always_inline]] inline void forwardStep(float* p, std::int64_t k, std::int64_t top, Complex8 pairs)
{
    const Complex8 f = loadFront(p, k);
    const Complex8 g = loadBack(p, top);
    const __m256 a = pairs.re;
    const __m256 b = pairs.im;
    const Complex8 d = {f.re - g.re, f.im + g.im};
    const Complex8 c = {b * d.re + a * d.im, b * d.im - a * d.re};
    storeFront(p, k, {g.re + c.re, c.im - g.im});
    storeBack(p, top, {f.re - c.re, c.im - f.im});
}

// One forward step of the two-level form: the 1/2 on the data, t = W^k.
[[gnu::always_inline]] inline void forwardStepTwoLevel(float* p, std::int64_t k, std::int64_t top, Complex8 t)
{
    const __m256 half = _mm256_set1_ps(0.5f);
    const Complex8 front = loadFront(p, k);
    const Complex8 back = loadBack(p, top);
    const Complex8 f = {front.re * half, front.im * half};
    const Complex8 g = {back.re * half, back.im * half};
    const Complex8 s = {f.re + g.re, f.im - g.im};
    const Complex8 d = {f.re - g.re, f.im + g.im};
    const Complex8 u = {t.re * d.im + t.im * d.re, t.im * d.im - t.re * d.re};
    storeFront(p, k, {s.re + u.re, s.im + u.im});
    storeBack(p, top, {s.re - u.re, u.im - s.im});
}

// One inverse step with W^k = (c, s) = (cos, -sin).
[[gnu::always_inline]] inline void inverseStep(const float* src, float* dst, std::int64_t k, std::int64_t top, Complex8 w)
{
    const Complex8 f = loadFront(src, k);
    const Complex8 g = loadBack(src, top);
    const __m256 c = w.re;
    const __m256 s = w.im;
    const Complex8 sum = {f.re + g.re, f.im - g.im};
    const Complex8 d = {f.re - g.re, f.im + g.im};
    const Complex8 v = {s * d.re - c * d.im, s * d.im + c * d.re};
    storeFront(dst, k, {sum.re + v.re, sum.im + v.im});
    storeBack(dst, top, {sum.re - v.re, v.im - sum.im});
}

// Calls step(k, M - k, pairs) for every step of M points: the one-level
// table's pairs, or the two-level table's products W^k, a coarse pair per
// 1024 values and the fine pairs again for each.
template <typename Step>
[[gnu::always_inline]] inline void forEachStep(std::int64_t points, const float* pTwiddles, const Step& step)
{
    if (points < kTwoLevelPoints)
    {
        for (std::int64_t i = 0; i < points / 16; ++i)
        {
            const std::int64_t k = 1 + 8 * i;
            step(k, points - k, loadTablePairs(pTwiddles + 16 * i));
        }
        return;
    }
    const float* coarse = pTwiddles + 2 * kFinePairs;
    for (std::int64_t j = 0; j < points / 2 / kFinePairs; ++j)
    {
        const __m256 coarseRe = _mm256_set1_ps(coarse[2 * j]);
        const __m256 coarseIm = _mm256_set1_ps(coarse[2 * j + 1]);
        for (std::int64_t fine = 0; fine < kStepsPerCoarsePair; ++fine)
        {
            const std::int64_t k = 1 + 8 * (j * kStepsPerCoarsePair + fine);
            step(k, points - k, twoLevelTwiddle(coarseRe, coarseIm, loadTablePairs(pTwiddles + 16 * fine)));
        }
    }
}
} // namespace

void realPostProcessForward_avx(float* pSrcDst, int iNumComplex, int /*direction*/, const float* pTwiddles)
{
    const std::int64_t points = iNumComplex;
    if (points < kTwoLevelPoints)
        forEachStep(points, pTwiddles, [pSrcDst](std::int64_t k, std::int64_t top, Complex8 pairs) {
            forwardStep(pSrcDst, k, top, pairs);
        });
    else
        forEachStep(points, pTwiddles, [pSrcDst](std::int64_t k, std::int64_t top, Complex8 t) {
            forwardStepTwoLevel(pSrcDst, k, top, t);
        });
}

void realPreProcessInverse_avx(const float* pSrc, float* pDst, int iNumComplex, int /*direction*/, const float* pTwiddles)
{
    forEachStep(iNumComplex, pTwiddles, [pSrc, pDst](std::int64_t k, std::int64_t top, Complex8 w) {
        inverseStep(pSrc, pDst, k, top, w);
    });
}
