// Baseline code (SSE2): level 3 runs it.

#include "kernels/sse3/RealFftSplitSteps.h"

#include <emmintrin.h>

#include <cstdint>

namespace
{
// M = 2^18 is real order 19, the first whose tables the set-up builds in two levels. The two
// limits must move together, or a table would be read in the wrong layout.
constexpr std::int64_t kTwoLevelPoints = std::int64_t{1} << 18;
constexpr std::int64_t kFinePairs = 1024;
constexpr std::int64_t kStepsPerRun = kFinePairs / 4;

// Four complex values with real and imaginary parts in separate registers, lane by lane.
struct Complex4
{
    __m128 re;
    __m128 im;
};

[[gnu::always_inline]] inline Complex4 split(__m128 a, __m128 b)
{
    // 0x88 takes elements 0 and 2 of both inputs, the real parts, and 0xDD takes elements 1 and 3,
    // the imaginary parts.
    return {_mm_shuffle_ps(a, b, 0x88), _mm_shuffle_ps(a, b, 0xDD)};
}

// Values k+1, k, k+3, k+2 by 8-byte accesses.
[[gnu::always_inline]] inline Complex4 loadFront(const float* p, std::int64_t k)
{
    const __m128 zero = _mm_setzero_ps();
    const auto* pairs = reinterpret_cast<const __m64*>(p + 2 * k);
    // For k = 1 the lanes become values 2, 1, 4, 3. k is odd, so these pairs straddle 16-byte
    // boundaries when p is aligned; swapping neighbours here lets the partners be loaded as whole
    // vectors without a shuffle into reverse order.
    const __m128 low = _mm_loadh_pi(_mm_loadl_pi(zero, pairs + 1), pairs);
    const __m128 high = _mm_loadh_pi(_mm_loadl_pi(zero, pairs + 3), pairs + 2);
    return split(low, high);
}

[[gnu::always_inline]] inline void storeFront(float* p, std::int64_t k, Complex4 x)
{
    auto* pairs = reinterpret_cast<__m64*>(p + 2 * k);
    // Undoes loadFront: the unpacks give values k+1, k and k+3, k+2, and the half stores put each
    // back in its own place.
    const __m128 low = _mm_unpacklo_ps(x.re, x.im);
    const __m128 high = _mm_unpackhi_ps(x.re, x.im);
    _mm_storel_pi(pairs + 1, low);
    _mm_storeh_pi(pairs, low);
    _mm_storel_pi(pairs + 3, high);
    _mm_storeh_pi(pairs + 2, high);
}

// The aligned form faults on an address that is not a multiple of 16, so Aligned may be true only
// after the entry points have tested the pointers.
template <bool Aligned>
[[gnu::always_inline]] inline __m128 load(const float* p)
{
    if constexpr (Aligned)
        return _mm_load_ps(p);
    else
        return _mm_loadu_ps(p);
}

template <bool Aligned>
[[gnu::always_inline]] inline void store(float* p, __m128 x)
{
    if constexpr (Aligned)
        _mm_store_ps(p, x);
    else
        _mm_storeu_ps(p, x);
}

// The partners of the front lanes: values top - 1, top, top - 3, top - 2
// (top = M - k), two 16-byte pairs.
template <bool Aligned>
[[gnu::always_inline]] inline Complex4 loadBack(const float* p, std::int64_t top)
{
    // With M = 16 and k = 1, top is 15 and the lanes are values 14, 15, 12, 13, the partners of 2,
    // 1, 4, 3. top is odd, so both addresses are 16-byte aligned whenever p is.
    return split(load<Aligned>(p + 2 * (top - 1)), load<Aligned>(p + 2 * (top - 3)));
}

template <bool Aligned>
[[gnu::always_inline]] inline void storeBack(float* p, std::int64_t top, Complex4 x)
{
    store<Aligned>(p + 2 * (top - 1), _mm_unpacklo_ps(x.re, x.im));
    store<Aligned>(p + 2 * (top - 3), _mm_unpackhi_ps(x.re, x.im));
}

// The twiddles of step i of a one-level table, or of a two-level table's
// coarse pair times fine group i mod 256, first values then second.
[[gnu::always_inline]] inline Complex4 oneLevelTwiddles(const float* table, std::int64_t step)
{
    return {_mm_load_ps(table + 8 * step), _mm_load_ps(table + 8 * step + 4)};
}

[[gnu::always_inline]] inline Complex4 twoLevelTwiddles(const float* table, std::int64_t step)
{
    // Step 256 starts at k = 1025: run 1 with fine group 0, that is 1024 plus angles 2, 1, 4, 3.
    // The coarse pairs begin behind the 2 * 1024 floats of the fine ones.
    const std::int64_t run = step / kStepsPerRun;
    const Complex4 fine = oneLevelTwiddles(table, step % kStepsPerRun);
    const __m128 coarseRe = _mm_set1_ps(table[2 * (kFinePairs + run)]);
    const __m128 coarseIm = _mm_set1_ps(table[2 * (kFinePairs + run) + 1]);
    // The complex product of the two pairs adds their angles.
    return {_mm_sub_ps(_mm_mul_ps(coarseRe, fine.re), _mm_mul_ps(coarseIm, fine.im)),
            _mm_add_ps(_mm_mul_ps(coarseRe, fine.im), _mm_mul_ps(coarseIm, fine.re))};
}

// One forward step with (C, S) = (cos/2, 1/2 - sin/2).
template <bool Aligned>
[[gnu::always_inline]] inline void forwardStep(float* p, std::int64_t k, std::int64_t top, Complex4 w)
{
    const Complex4 a = loadFront(p, k);
    const Complex4 b = loadBack<Aligned>(p, top);
    const __m128 oddRe = _mm_sub_ps(a.re, b.re);
    const __m128 oddIm = _mm_add_ps(a.im, b.im);
    // S = 1/2 - sin/2 puts half of the difference into P and Q, so b.re + P already contains the
    // mean (a.re + b.re) / 2, and a.re - P does too. This saves the separate sums and halvings of
    // the two-level step.
    const __m128 P = _mm_add_ps(_mm_mul_ps(oddIm, w.re), _mm_mul_ps(oddRe, w.im));
    const __m128 Q = _mm_sub_ps(_mm_mul_ps(oddIm, w.im), _mm_mul_ps(oddRe, w.re));
    storeFront(p, k, {_mm_add_ps(b.re, P), _mm_sub_ps(Q, b.im)});
    storeBack<Aligned>(p, top, {_mm_sub_ps(a.re, P), _mm_sub_ps(Q, a.im)});
}

// One forward step with the plain twiddle w = e^(-2 pi i k / N), the halves
// taken on the data.
template <bool Aligned>
[[gnu::always_inline]] inline void forwardStepTwoLevel(float* p, std::int64_t k, std::int64_t top, Complex4 w)
{
    // The twiddle is a product of plain pairs here, with no half folded in, so both operands are
    // halved first.
    const __m128 half = _mm_set1_ps(0.5f);
    const Complex4 front = loadFront(p, k);
    const Complex4 back = loadBack<Aligned>(p, top);
    const Complex4 a = {_mm_mul_ps(front.re, half), _mm_mul_ps(front.im, half)};
    const Complex4 b = {_mm_mul_ps(back.re, half), _mm_mul_ps(back.im, half)};
    const __m128 evenRe = _mm_add_ps(a.re, b.re);
    const __m128 evenIm = _mm_sub_ps(a.im, b.im);
    const __m128 oddRe = _mm_sub_ps(a.re, b.re);
    const __m128 oddIm = _mm_add_ps(a.im, b.im);
    const __m128 U = _mm_add_ps(_mm_mul_ps(oddIm, w.re), _mm_mul_ps(oddRe, w.im));
    const __m128 V = _mm_sub_ps(_mm_mul_ps(oddIm, w.im), _mm_mul_ps(oddRe, w.re));
    storeFront(p, k, {_mm_add_ps(evenRe, U), _mm_add_ps(evenIm, V)});
    storeBack<Aligned>(p, top, {_mm_sub_ps(evenRe, U), _mm_sub_ps(V, evenIm)});
}

// One inverse step with (C, S) = (cos, -sin).
template <bool Aligned>
[[gnu::always_inline]] inline void inverseStep(const float* src, float* dst, std::int64_t k, std::int64_t top,
                                               Complex4 w)
{
    // Front and back are both loaded before anything is stored. That allows src and dst to be the
    // same array, and the last step needs it because its two groups share value M/2.
    const Complex4 a = loadFront(src, k);
    const Complex4 b = loadBack<Aligned>(src, top);
    const __m128 evenRe = _mm_add_ps(a.re, b.re);
    const __m128 evenIm = _mm_sub_ps(a.im, b.im);
    const __m128 oddRe = _mm_sub_ps(a.re, b.re);
    const __m128 oddIm = _mm_add_ps(a.im, b.im);
    const __m128 U = _mm_sub_ps(_mm_mul_ps(oddRe, w.im), _mm_mul_ps(oddIm, w.re));
    const __m128 V = _mm_add_ps(_mm_mul_ps(oddRe, w.re), _mm_mul_ps(oddIm, w.im));
    storeFront(dst, k, {_mm_add_ps(evenRe, U), _mm_add_ps(V, evenIm)});
    storeBack<Aligned>(dst, top, {_mm_sub_ps(evenRe, U), _mm_sub_ps(V, evenIm)});
}

bool isAligned16(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

// Calls step(k, M - k, twiddles) for the M/8 steps, k = 1, 5, 9, ...
template <bool TwoLevel, typename Step>
[[gnu::always_inline]] inline void forEachStep(std::int64_t points, const float* table, const Step& step)
{
    // M = 16 takes two steps: k = 1 with top = 15 covers values 1-4 and 12-15, k = 5 with top = 11
    // covers 5-8 and 8-11. Value 8 is written twice, and value 0 is left to the caller.
    for (std::int64_t i = 0; i < points / 8; ++i)
        step(1 + 4 * i, points - 1 - 4 * i, TwoLevel ? twoLevelTwiddles(table, i) : oneLevelTwiddles(table, i));
}

template <bool Aligned>
void postProcess(float* data, std::int64_t points, const float* table)
{
    // The choice is made once, outside the loop, and the step changes with the table: one-level
    // forward entries are halved, two-level entries are not.
    if (points < kTwoLevelPoints)
        forEachStep<false>(points, table, [data](std::int64_t k, std::int64_t top, Complex4 w) {
            forwardStep<Aligned>(data, k, top, w);
        });
    else
        forEachStep<true>(points, table, [data](std::int64_t k, std::int64_t top, Complex4 w) {
            forwardStepTwoLevel<Aligned>(data, k, top, w);
        });
}

template <bool Aligned>
void preProcess(const float* src, float* dst, std::int64_t points, const float* table)
{
    // One step serves both table forms, since inverse tables hold plain (cos, -sin) in either.
    const auto step = [src, dst](std::int64_t k, std::int64_t top, Complex4 w) {
        inverseStep<Aligned>(src, dst, k, top, w);
    };
    if (points < kTwoLevelPoints)
        forEachStep<false>(points, table, step);
    else
        forEachStep<true>(points, table, step);
}
} // namespace

void realPostProcessForward_sse3(float* pData, int iLength, const float* pPostTwiddles)
{
    // Only the 16-byte case matters, as the twiddle loads rely on the table's own alignment and
    // the front values go by 8-byte accesses.
    if (isAligned16(pData))
        postProcess<true>(pData, iLength, pPostTwiddles);
    else
        postProcess<false>(pData, iLength, pPostTwiddles);
}

void realPreProcessInverse_sse3(const float* pSrc, float* pDst, int iLength, const float* pPreTwiddles)
{
    // A single flag governs the loads from pSrc and the stores to pDst, so one misaligned pointer
    // sends both through the unaligned form.
    if (isAligned16(pSrc) && isAligned16(pDst))
        preProcess<true>(pSrc, pDst, iLength, pPreTwiddles);
    else
        preProcess<false>(pSrc, pDst, iLength, pPreTwiddles);
}
