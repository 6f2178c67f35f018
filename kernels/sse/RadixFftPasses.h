#pragma once

// The SSE sets' radix complex FFT passes: the first pass on input in
// bit-reversed order, the radix-8 and radix-4 passes on 4-blocks over the
// work area, and the sinks through which the last pass leaves its results.
// The sets agree on these operations; each plans its passes its own way (the
// plan function, a template argument) and keeps its own first pass with the
// bit reversal folded in. The SSE3 set compiles them into its baseline
// objects over the baseline layer (kernels/vec/VecBaseline.h), the SSE4
// set into its ISA objects (-msse4.2) over its Vec.h. Include after
// VecComplex.h over the set's vector layer. Functions of internal linkage
// only (kernels/CMakeLists.txt).

#include "kernels/common/FftButterflies.h"
#include "kernels/sse/ComplexBlocks.h"
#include "kernels/sse/SplitFftSteps.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>

namespace
{
using Complex4 = VecComplex;

// sqrt(1/2) one unit above the float nearest to it (bits 0x3F3504F4): the
// factor the radix-8 combination is defined with, as in the AVX set.
constexpr float kSqrtHalf = 0x1.6a09e8p-1f;

// The first pass on input in bit-reversed order: group g is the values
// 4g..4g+3 (a0, a2, a1, a3 of the 4-point formulas), its DFT goes to 4-block
// g. Four groups a step.
template <bool Inverse>
void firstPassConsecutive(const float* src, float* work, std::int64_t points)
{
    for (std::int64_t group = 0; group < points / 4; group += 4)
    {
        const float* p = src + 8 * group;
        // Per group, the real parts of its four values, then the imaginary.
        __m128 re[4];
        __m128 im[4];
#pragma GCC unroll 4
        for (int g = 0; g < 4; ++g)
        {
            const Complex4 values = splitPairs(_mm_loadu_ps(p + 8 * g), _mm_loadu_ps(p + 8 * g + 4));
            re[g] = values.re;
            im[g] = values.im;
        }
        consecutiveGroupsDft<Inverse>(re, im, work + 8 * group);
    }
}

// Where a pass leaves the 4-block of the values at position..+3: in the
// work area (every pass but the last), or, for the last, as interleaved
// pairs or 4-blocks at dst, with aligned stores or not as Aligned says
// (SplitSink: in two arrays).
struct WorkSink
{
    float* work;

    [[gnu::always_inline]] void put(std::int64_t position, Complex4 x) const { storeBlock(work + 2 * position, x); }
};

template <bool Aligned>
struct InterleavedSink
{
    float* dst;

    [[gnu::always_inline]] void put(std::int64_t position, Complex4 x) const
    {
        storeLanes<Aligned>(dst + 2 * position, _mm_unpacklo_ps(x.re, x.im));
        storeLanes<Aligned>(dst + 2 * position + 4, _mm_unpackhi_ps(x.re, x.im));
    }
};

template <bool Aligned>
struct BlocksSink
{
    float* dst;

    [[gnu::always_inline]] void put(std::int64_t position, Complex4 x) const
    {
        storeLanes<Aligned>(dst + 2 * position, x.re);
        storeLanes<Aligned>(dst + 2 * position + 4, x.im);
    }
};

// A pass of radix 4 or 8 over the whole work area: groups of Radix
// sub-transforms of subLength values, standing in the bit-reversed order of
// their residues, become transforms of Radix subLength values in natural
// order, left through sink. In every group, input leg of the run k..k+3 (at
// k + leg subLength) carries the table's power rev(leg); output q goes to
// k + q subLength.
template <bool Inverse, int Radix, typename Sink>
void radixPass(const float* work, std::int64_t points, std::int64_t subLength, const float* twiddles, Sink sink)
{
    for (std::int64_t group = 0; group < points; group += Radix * subLength)
    {
        const float* w = twiddles;
        for (std::int64_t k = 0; k < subLength; k += 4, w += 8 * (Radix - 1))
        {
            Complex4 x[Radix];
#pragma GCC unroll 8
            for (int leg = 0; leg < Radix; ++leg)
                x[legResidue<Radix>(leg)] = loadBlock(work + 2 * (group + leg * subLength + k));
#pragma GCC unroll 8
            for (int j = 1; j < Radix; ++j)
                x[j] = twiddle<Inverse>(x[j], loadBlock(w + 8 * (j - 1)));
            radixButterfly<Radix, Inverse>(x, kSqrtHalf);
#pragma GCC unroll 8
            for (int q = 0; q < Radix; ++q)
                sink.put(group + q * subLength + k, x[q]);
        }
    }
}

// The pass of 2^m points that starts with s index bits combined, of the
// radix the set's plan gives it, PassRadix(m, s) (s >= 2; the first pass,
// radix 4, combines 2). The table holds one section per pass in pass order.
template <bool Inverse, int (*PassRadix)(int m, int s), typename Sink>
void runPass(int m, int s, const float* work, std::int64_t points, const float* table, Sink sink)
{
    const std::int64_t subLength = std::int64_t{1} << s;
    // The sections before this pass's hold 2^s - 4 complex values.
    const float* twiddles = table + 2 * (subLength - 4);
    if (PassRadix(m, s) == 8)
        radixPass<Inverse, 8>(work, points, subLength, twiddles, sink);
    else
        radixPass<Inverse, 4>(work, points, subLength, twiddles, sink);
}

// Every pass after the first (M >= 16), the last one leaving its results
// through last. runPass asks the plan again rather than taking the radix
// from here: with the radix and the pass's twiddles found inside it, GCC
// gives the passes' loops one move fewer.
template <bool Inverse, int (*PassRadix)(int m, int s), typename Last>
void runPasses(float* work, std::int64_t points, const float* table, Last last)
{
    int m = 0;
    while ((std::int64_t{1} << m) < points)
        ++m;
    int s = 2;
    for (int next = 0; s < m; s = next)
    {
        next = s + (PassRadix(m, s) == 8 ? 3 : 2);
        if (next < m)
            runPass<Inverse, PassRadix>(m, s, work, points, table, WorkSink{work});
        else
            runPass<Inverse, PassRadix>(m, s, work, points, table, last);
    }
}

// A set's passes after the first, planned by PassRadix, as its interleaved
// kernels and the split-array forms (kernels/sse/SplitFftSteps.h) run
// them: run<Inverse>(work, points, table, last), and sqrtHalf, the radix-8
// factor.
template <int (*PassRadix)(int m, int s)>
struct SseRadixPasses
{
    static constexpr float sqrtHalf = kSqrtHalf;

    template <bool Inverse, typename Last>
    static void run(float* work, std::int64_t points, const float* table, Last last)
    {
        runPasses<Inverse, PassRadix>(work, points, table, last);
    }
};
} // namespace
