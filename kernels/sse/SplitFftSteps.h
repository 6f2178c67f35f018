#pragma once

// The SSE sets' radix FFTs on split arrays (the real parts in one float
// array, the imaginary parts in another): the first passes that read them,
// the sink through which a set's last pass writes them, the 8-point path,
// and the two transforms composed of these and a set's own passes. Only
// the first pass's loads and the last pass's stores differ from the
// interleaved kernels, so that both give the same bits. Include after
// VecComplex.h over the set's vector layer. Functions of internal linkage
// only (kernels/CMakeLists.txt).

#include "kernels/common/FftButterflies.h"
#include "kernels/sse/ComplexBlocks.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

namespace
{
[[gnu::always_inline]] inline bool bothAligned16(const void* a, const void* b)
{
    return ((reinterpret_cast<std::uintptr_t>(a) | reinterpret_cast<std::uintptr_t>(b)) & 15) == 0;
}

template <bool Aligned>
[[gnu::always_inline]] inline __m128 loadLanes(const float* p)
{
    if constexpr (Aligned)
        return _mm_load_ps(p);
    else
        return _mm_loadu_ps(p);
}

template <bool Aligned>
[[gnu::always_inline]] inline void storeLanes(float* p, __m128 x)
{
    if constexpr (Aligned)
        _mm_store_ps(p, x);
    else
        _mm_storeu_ps(p, x);
}

// Where the last pass puts the 4-block of the values at position..+3: their
// real parts to re, their imaginary parts to im.
template <bool Aligned>
struct SplitSink
{
    float* re;
    float* im;

    [[gnu::always_inline]] void put(std::int64_t position, VecComplex x) const
    {
        storeLanes<Aligned>(re + position, x.re);
        storeLanes<Aligned>(im + position, x.im);
    }
};

// The 8-point DFT in straight lines, one value at a time, from values at
// srcRe[n step], srcIm[n step] to dstRe[k step], dstIm[k step] (step 2 for
// interleaved pairs, 1 for split arrays). Every value is read before any is
// written, so the destination may be the source.
template <bool Inverse>
void transform8(const float* srcRe, const float* srcIm, std::ptrdiff_t srcStep, float* dstRe, float* dstIm,
                std::ptrdiff_t dstStep, float sqrtHalf)
{
    struct Scalar
    {
        float re;
        float im;
    };
    Scalar x[8];
    for (int n = 0; n < 8; ++n)
        x[n] = {srcRe[n * srcStep], srcIm[n * srcStep]};
    radixButterfly<8, Inverse>(x, sqrtHalf);
    for (int k = 0; k < 8; ++k)
    {
        dstRe[k * dstStep] = x[k].re;
        dstIm[k * dstStep] = x[k].im;
    }
}

// Radix 4 without twiddles, the bit reversal folded in: group g takes the
// values h + r M/4 (h = rev(g) over m - 2 bits, r = 0..3) and leaves its
// 4-point DFT in 4-block g of the work area, as the interleaved first passes
// do. Step s reads the four adjacent values p..p+3 of every quarter, p =
// 2 index[4s] = 4 rev(s) over m - 4 bits: the groups s, s + M/8, s + M/16
// and s + 3M/16, one a lane. M/16 steps (M >= 16).
template <bool Inverse, bool Aligned>
void splitFirstPass(const float* re, const float* im, float* work, std::int64_t points, const std::int32_t* index)
{
    const std::int64_t quarter = points / 4;
    const std::int64_t sixteenth = points / 16;
    for (std::int64_t s = 0; s < sixteenth; ++s)
    {
        const std::int64_t p = 2 * std::int64_t{index[4 * s]};
        VecComplex x[4];
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
            x[r] = {loadLanes<Aligned>(re + p + r * quarter), loadLanes<Aligned>(im + p + r * quarter)};
        radix4<Inverse>(x[0], x[1], x[2], x[3]);
        float* const blocks[4] = {work + 8 * s, work + 8 * (s + 2 * sixteenth), work + 8 * (s + sixteenth),
                                  work + 8 * (s + 3 * sixteenth)};
        storeGroups(x[0], x[1], x[2], x[3], blocks);
    }
}

// The 4-point DFTs of four consecutive groups of values in bit-reversed
// order, re[g] and im[g] holding group g's (x0, x2, x1, x3 of the 4-point
// formulas): gathered into lanes by a transpose, left in the four 4-blocks
// from blocks on.
template <bool Inverse>
[[gnu::always_inline]] inline void consecutiveGroupsDft(__m128 (&re)[4], __m128 (&im)[4], float* blocks)
{
    _MM_TRANSPOSE4_PS(re[0], re[1], re[2], re[3]);
    _MM_TRANSPOSE4_PS(im[0], im[1], im[2], im[3]);
    VecComplex x0 = {re[0], im[0]};
    VecComplex x2 = {re[1], im[1]};
    VecComplex x1 = {re[2], im[2]};
    VecComplex x3 = {re[3], im[3]};
    radix4<Inverse>(x0, x1, x2, x3);
    float* const out[4] = {blocks, blocks + 8, blocks + 16, blocks + 24};
    storeGroups(x0, x1, x2, x3, out);
}

// The first pass on values already in bit-reversed order: group g is the
// values 4g..4g+3 (x0, x2, x1, x3 of the 4-point formulas), its DFT goes to
// 4-block g. Four groups a step, gathered into lanes by a transpose; both
// arrays are prefetched 256 bytes ahead.
template <bool Inverse, bool Aligned>
void splitFirstPassConsecutive(const float* re, const float* im, float* work, std::int64_t points)
{
    for (std::int64_t group = 0; group < points / 4; group += 4)
    {
        const float* pRe = re + 4 * group;
        const float* pIm = im + 4 * group;
        _mm_prefetch(reinterpret_cast<const char*>(pRe + 64), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(pIm + 64), _MM_HINT_T0);
        __m128 r[4];
        __m128 i[4];
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g)
        {
            r[g] = loadLanes<Aligned>(pRe + 4 * g);
            i[g] = loadLanes<Aligned>(pIm + 4 * g);
        }
        consecutiveGroupsDft<Inverse>(r, i, work + 8 * group);
    }
}

// The set's passes after the first through Passes::run<Inverse>(work,
// points, table, sink), the last writing through sink; Passes::sqrtHalf is
// the set's radix-8 factor.
template <bool Inverse, typename Passes>
void runSplitPasses(float* work, std::int64_t points, const float* table, float* re, float* im)
{
    if (bothAligned16(re, im))
        Passes::template run<Inverse>(work, points, table, SplitSink<true>{re, im});
    else
        Passes::template run<Inverse>(work, points, table, SplitSink<false>{re, im});
}

// Natural order in and out, M = points from 8: the 8-point path straight from
// the sources to the destinations, else the first pass from the sources into
// work, the set's passes in work, the last to the destinations. The sources
// are read only by the first pass, so they may be the destinations.
template <bool Inverse, typename Passes>
void transformSplit(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int64_t points,
                    const float* table, const std::int32_t* index, float* work)
{
    if (points == 8)
    {
        transform8<Inverse>(srcRe, srcIm, 1, dstRe, dstIm, 1, Passes::sqrtHalf);
        return;
    }
    if (bothAligned16(srcRe, srcIm))
        splitFirstPass<Inverse, true>(srcRe, srcIm, work, points, index);
    else
        splitFirstPass<Inverse, false>(srcRe, srcIm, work, points, index);
    runSplitPasses<Inverse, Passes>(work, points, table, dstRe, dstIm);
}

// In place on values in bit-reversed order, the result in natural order;
// the passes always run in work.
template <bool Inverse, typename Passes>
void coreSplit(float* re, float* im, std::int64_t points, const float* table, float* work)
{
    if (bothAligned16(re, im))
        splitFirstPassConsecutive<Inverse, true>(re, im, work, points);
    else
        splitFirstPassConsecutive<Inverse, false>(re, im, work, points);
    runSplitPasses<Inverse, Passes>(work, points, table, re, im);
}
} // namespace
