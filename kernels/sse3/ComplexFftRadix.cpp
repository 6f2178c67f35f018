// Baseline code (SSE2): level 3 runs it.

#include "kernels/sse3/ComplexFftRadix.h"

#include "kernels/common/FftButterflies.h"
#include "kernels/common/VecBaseline.h"
#include "kernels/sse3/RealFftSetup.h"

#include "kernels/common/VecComplex.h" // over the baseline vector layer
#include "kernels/common/SseComplexBlocks.h"

#include <emmintrin.h>

#include <cstdint>

namespace
{
using Complex4 = VecComplex;

// sqrt(1/2) one unit above the float nearest to it (bits 0x3F3504F4).
constexpr float kSqrtHalf = 0x1.6a09e8p-1f;

bool isAligned16(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

template <bool Aligned>
[[gnu::always_inline]] inline void store(float* p, __m128 x)
{
    if constexpr (Aligned)
        _mm_store_ps(p, x);
    else
        _mm_storeu_ps(p, x);
}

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

// Where a stage leaves its results: blocks in the stage buffer (every stage
// but the last), or, for the last, interleaved pairs or blocks at dst.
enum class Output
{
    buffer,
    interleaved,
    blocks,
};

// A stage of radix Radix over the whole buffer: in every group of Radix
// span positions, input s of the run j..j+3 (at j + s span) carries the
// table's power rev(s); output k goes to j + k span.
template <bool Inverse, int Radix, Output Out, bool AlignedDst>
void radixStage(float* buffer, std::int64_t points, std::int64_t span, const float* twiddles, float* dst)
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
            {
                float* out = dst + 2 * (group + k * span + j);
                if constexpr (Out == Output::interleaved)
                {
                    store<AlignedDst>(out, _mm_unpacklo_ps(x[k].re, x[k].im));
                    store<AlignedDst>(out + 4, _mm_unpackhi_ps(x[k].re, x[k].im));
                }
                else
                {
                    store<AlignedDst>(out, x[k].re);
                    store<AlignedDst>(out + 4, x[k].im);
                }
            }
        }
    }
}

template <bool Inverse, Output Out, bool AlignedDst>
void runStage(int radix, float* buffer, std::int64_t points, std::int64_t span, const float* twiddles, float* dst)
{
    if (radix == 8)
        radixStage<Inverse, 8, Out, AlignedDst>(buffer, points, span, twiddles, dst);
    else
        radixStage<Inverse, 4, Out, AlignedDst>(buffer, points, span, twiddles, dst);
}

int log2Of(std::int64_t points)
{
    int m = 0;
    while ((std::int64_t{1} << m) < points)
        ++m;
    return m;
}

// Every stage after the first, the last one writing dst as Out says.
template <bool Inverse, Output Out>
void laterStages(float* buffer, std::int64_t points, const float* table, float* dst)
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
            runStage<Inverse, Output::buffer, true>(radix, buffer, points, span, twiddles, buffer);
        else if (isAligned16(dst))
            runStage<Inverse, Out, true>(radix, buffer, points, span, twiddles, dst);
        else
            runStage<Inverse, Out, false>(radix, buffer, points, span, twiddles, dst);
        d = next;
    }
}

template <bool Inverse>
void transform(const float* pSrc, float* pDst, std::int64_t points, const float* table, const std::int32_t* index,
               float* pWork)
{
    float* buffer = pDst != pSrc && isAligned16(pDst) ? pDst : pWork;
    firstStage<Inverse>(pSrc, buffer, points, index);
    laterStages<Inverse, Output::interleaved>(buffer, points, table, pDst);
}

template <bool Inverse>
void transformPermuted(float* data, std::int64_t points, const float* table, float* pWork, int interleaveOut)
{
    float* buffer = isAligned16(data) ? data : pWork;
    firstStagePermuted<Inverse>(data, buffer, points);
    if (interleaveOut == 1)
        laterStages<Inverse, Output::interleaved>(buffer, points, table, data);
    else
        laterStages<Inverse, Output::blocks>(buffer, points, table, data);
}
} // namespace

void complexFftRadixForward_sse3(const float* pSrc, float* pDst, std::int64_t iLength, const float* pTwiddles,
                                 const std::int32_t* pIndex, float* pWork)
{
    transform<false>(pSrc, pDst, iLength, pTwiddles, pIndex, pWork);
}

void complexFftRadixInverse_sse3(const float* pSrc, float* pDst, std::int64_t iLength, const float* pTwiddles,
                                 const std::int32_t* pIndex, float* pWork)
{
    transform<true>(pSrc, pDst, iLength, pTwiddles, pIndex, pWork);
}

void complexFftRadixForwardPermuted_sse3(float* pData, std::int64_t iLength, const float* pTwiddles, float* pWork,
                                         int iInterleaveOut)
{
    transformPermuted<false>(pData, iLength, pTwiddles, pWork, iInterleaveOut);
}

void complexFftRadixInversePermuted_sse3(float* pData, std::int64_t iLength, const float* pTwiddles, float* pWork,
                                         int iInterleaveOut)
{
    transformPermuted<true>(pData, iLength, pTwiddles, pWork, iInterleaveOut);
}
