#pragma once

// The stages of the SSE3 set's radix complex FFTs (kernels/sse3/
// ComplexFftRadix.h), for its interleaved kernels and their planar forms
// (kernels/sse3/ComplexFftSplit.h): the interleaved first stages, the
// radix-8 and radix-4 stages on blocks of four values, and the sinks through
// which the last stage leaves its results. Baseline code (SSE2). Functions
// of internal linkage only (kernels/CMakeLists.txt).

#include "kernels/common/VecBaseline.h"
#include "kernels/sse3/RealFftSetup.h"

#include "kernels/common/VecComplex.h" // over the baseline vector layer
#include "kernels/common/FftButterflies.h"
#include "kernels/common/SseComplexBlocks.h"
#include "kernels/common/SseSplitFftSteps.h"

#include <emmintrin.h>

#include <cstdint>

namespace
{
using Complex4 = VecComplex;

// sqrt(1/2) one unit above the float nearest to it (bits 0x3F3504F4).
constexpr float kSqrtHalf = 0x1.6a09e8p-1f;

// The first stage with the bit reversal folded in: group g (< M/8) takes
// x[p + r M/4], p = pIndex[2g] = rev(g) over m - 2 bits, and group g + M/8
// the neighbours x[p + 1 + r M/4]; their 4-point DFTs go to blocks g and
// g + M/8 of the stage buffer. Two such pairs of groups (g, g + 1) a step,
// one group per lane.
template <bool Inverse>
void firstStage(const float* src, float* buffer, std::int64_t points, const std::int32_t* index)
{
    const std::int64_t quarter = points / 4;
    const std::int64_t eighth = points / 8;
    for (std::int64_t g = 0; g < eighth; g += 2)
    {
        const float* p0 = src + 2 * index[2 * g];
        const float* p1 = src + 2 * index[2 * g + 2];
        Complex4 x[4];
        #pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
            x[r] = splitPairs(_mm_loadu_ps(p0 + 2 * r * quarter), _mm_loadu_ps(p1 + 2 * r * quarter));
        // Lanes: groups g, g + M/8, g + 1, g + 1 + M/8.
        radix4<Inverse>(x[0], x[1], x[2], x[3]);
        float* const blocks[4] = {buffer + 8 * g, buffer + 8 * (g + eighth), buffer + 8 * (g + 1),
                                  buffer + 8 * (g + 1 + eighth)};
        storeGroups(x[0], x[1], x[2], x[3], blocks);
    }
}

// The first stage on input in bit-reversed order: group g is the 4-point
// DFT of v[4g], v[4g + 2], v[4g + 1], v[4g + 3], left in block g; four
// groups a step, gathered into lanes by a transpose.
template <bool Inverse>
void firstStagePermuted(const float* src, float* buffer, std::int64_t points)
{
    for (std::int64_t group = 0; group < points / 4; group += 4)
    {
        const float* p = src + 8 * group;
        __m128 re[4];
        __m128 im[4];
        #pragma GCC unroll 4
        for (int g = 0; g < 4; ++g)
        {
            const Complex4 values = splitPairs(_mm_loadu_ps(p + 8 * g), _mm_loadu_ps(p + 8 * g + 4));
            re[g] = values.re;
            im[g] = values.im;
        }
        _MM_TRANSPOSE4_PS(re[0], re[1], re[2], re[3]);
        _MM_TRANSPOSE4_PS(im[0], im[1], im[2], im[3]);
        Complex4 y0 = {re[0], im[0]};
        Complex4 y1 = {re[2], im[2]};
        Complex4 y2 = {re[1], im[1]};
        Complex4 y3 = {re[3], im[3]};
        radix4<Inverse>(y0, y1, y2, y3);
        float* const blocks[4] = {buffer + 8 * group, buffer + 8 * group + 8, buffer + 8 * group + 16,
                                  buffer + 8 * group + 24};
        storeGroups(y0, y1, y2, y3, blocks);
    }
}

// Where a stage leaves the block of the values at position..+3: in the
// stage buffer (every stage but the last), or, for the last, as interleaved
// pairs or blocks at dst (SplitSink: in two arrays).
struct BufferSink
{
    float* buffer;

    [[gnu::always_inline]] void put(std::int64_t position, Complex4 x) const { storeBlock(buffer + 2 * position, x); }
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

// A stage of radix Radix over the whole buffer: in every group of Radix
// span positions, input s of the run j..j+3 (at j + s span) carries the
// table's power rev(s); output k goes to j + k span.
template <bool Inverse, int Radix, typename Sink>
void radixStage(const float* buffer, std::int64_t points, std::int64_t span, const float* twiddles, Sink sink)
{
    for (std::int64_t group = 0; group < points; group += Radix * span)
    {
        const float* w = twiddles;
        for (std::int64_t j = 0; j < span; j += 4, w += 8 * (Radix - 1))
        {
            Complex4 x[Radix];
            #pragma GCC unroll 8
            for (int s = 0; s < Radix; ++s)
                x[legResidue<Radix>(s)] = loadBlock(buffer + 2 * (group + s * span + j));
            #pragma GCC unroll 8
            for (int p = 1; p < Radix; ++p)
                x[p] = twiddle<Inverse>(x[p], loadBlock(w + 8 * (p - 1)));
            radixButterfly<Radix, Inverse>(x, kSqrtHalf);
            #pragma GCC unroll 8
            for (int k = 0; k < Radix; ++k)
                sink.put(group + k * span + j, x[k]);
        }
    }
}

template <bool Inverse, typename Sink>
void runStage(int radix, const float* buffer, std::int64_t points, std::int64_t span, const float* twiddles, Sink sink)
{
    if (radix == 8)
        radixStage<Inverse, 8>(buffer, points, span, twiddles, sink);
    else
        radixStage<Inverse, 4>(buffer, points, span, twiddles, sink);
}

int log2Of(std::int64_t points)
{
    int m = 0;
    while ((std::int64_t{1} << m) < points)
        ++m;
    return m;
}

// Every stage after the first (M >= 16), the last one leaving its results
// through last.
template <bool Inverse, typename Last>
void laterStages(float* buffer, std::int64_t points, const float* table, Last last)
{
    const int m = log2Of(points);
    for (int d = 2; d < m;)
    {
        const int radix = radixStageRadix_sse3(m, d);
        const int next = d + (radix == 8 ? 3 : 2);
        const std::int64_t span = std::int64_t{1} << d;
        // The stages before this one hold 2^d - 4 complex twiddles.
        const float* twiddles = table + 2 * (span - 4);
        if (next < m)
            runStage<Inverse>(radix, buffer, points, span, twiddles, BufferSink{buffer});
        else
            runStage<Inverse>(radix, buffer, points, span, twiddles, last);
        d = next;
    }
}

// The set's stages for the planar forms (kernels/common/SseSplitFftSteps.h).
struct RadixPasses
{
    static constexpr float sqrtHalf = kSqrtHalf;

    template <bool Inverse, typename Last>
    static void run(float* buffer, std::int64_t points, const float* table, Last last)
    {
        laterStages<Inverse>(buffer, points, table, last);
    }
};
} // namespace
