// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ComplexFftRadix.h"
#include "kernels/sse4/ComplexFftRadixPasses.h"

#include "kernels/common/FftButterflies.h"
#include "kernels/sse4/RealFftSetup.h"
#include "kernels/sse4/Vec.h"

#include "kernels/common/VecComplex.h" // over the set's vector layer
#include "kernels/common/SseComplexBlocks.h"

#include <smmintrin.h>

#include <cstdint>

namespace
{
using Complex4 = VecComplex;

// sqrt(1/2) one unit above the float nearest to it (bits 0x3F3504F4): the
// factor the radix-8 combination is defined with, as in the AVX set.
constexpr float kSqrtHalf = 0x1.6a09e8p-1f;

// A 4-block (lane i holds value i) to 4 interleaved pairs at any alignment.
[[gnu::always_inline]] inline void storeBlockInterleaved(float* p, Complex4 x)
{
    _mm_storeu_ps(p, _mm_unpacklo_ps(x.re, x.im));
    _mm_storeu_ps(p + 4, _mm_unpackhi_ps(x.re, x.im));
}

// Radix 4 without twiddles, the bit reversal folded in: group g takes
// pSrc[h + r M/4] (h = rev(g) over m - 2 bits, r = 0..3) and leaves its
// 4-point DFT in 4-block g of the work area. Step t reads the values b, b + 1
// of every eighth, b = 2 rev(4t) from every fourth index entry: the groups
// h = b, b + 1, b + M/8, b + M/8 + 1, whose blocks are 2t, 2t + M/8, 2t + 1
// and 2t + 1 + M/8. It runs for its M/16 steps (the index's trailing 0 is
// not an end mark: its first entry is 0 too).
template <bool Inverse>
void firstPass(const float* src, float* work, std::int64_t points, const std::int32_t* bitReversal)
{
    const std::int64_t quarter = points / 4;
    const std::int64_t eighth = points / 8;
    for (std::int64_t t = 0; t < points / 16; ++t)
    {
        const std::int64_t b = bitReversal[4 * t];
        const float* p = src + 2 * b;
        Complex4 a[4];
        #pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
        {
            const float* q = p + 2 * r * quarter;
            a[r] = splitPairs(_mm_loadu_ps(q), _mm_loadu_ps(q + 2 * eighth));
        }
        radix4<Inverse>(a[0], a[1], a[2], a[3]);
        float* const blocks[4] = {work + 16 * t, work + 16 * t + 8 * eighth, work + 16 * t + 8,
                                  work + 16 * t + 8 + 8 * eighth};
        storeGroups(a[0], a[1], a[2], a[3], blocks);
    }
}

// The first pass on input in bit-reversed order: group g is the values
// 4g..4g+3 (a0, a2, a1, a3 of the 4-point formulas), its DFT goes to 4-block
// g. Four groups a step, their values gathered into lanes by a transpose.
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
        _MM_TRANSPOSE4_PS(re[0], re[1], re[2], re[3]);
        _MM_TRANSPOSE4_PS(im[0], im[1], im[2], im[3]);
        Complex4 a0 = {re[0], im[0]};
        Complex4 a2 = {re[1], im[1]};
        Complex4 a1 = {re[2], im[2]};
        Complex4 a3 = {re[3], im[3]};
        radix4<Inverse>(a0, a1, a2, a3);
        float* const blocks[4] = {work + 8 * group, work + 8 * group + 8, work + 8 * group + 16, work + 8 * group + 24};
        storeGroups(a0, a1, a2, a3, blocks);
    }
}

// Where a pass leaves its results: 4-blocks in the work area (every pass but
// the last), or, for the last, interleaved pairs or 4-blocks at dst (the
// work area itself, or the destination at any alignment).
enum class Output
{
    work,
    interleaved,
    blocks,
};

// A pass of radix 4 or 8 on 4-blocks over the whole work area: groups of
// Radix sub-transforms of subLength values, standing in the bit-reversed
// order of their residues, become transforms of Radix subLength values in
// natural order.
template <bool Inverse, int Radix, Output Out>
void radixPass(float* work, std::int64_t points, std::int64_t subLength, const float* twiddles, float* dst)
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
            {
                const std::int64_t position = group + q * subLength + k;
                if constexpr (Out == Output::interleaved)
                {
                    storeBlockInterleaved(dst + 2 * position, x[q]);
                }
                else if constexpr (Out == Output::blocks)
                {
                    _mm_storeu_ps(dst + 2 * position, x[q].re);
                    _mm_storeu_ps(dst + 2 * position + 4, x[q].im);
                }
                else
                {
                    storeBlock(work + 2 * position, x[q]);
                }
            }
        }
    }
}

template <bool Inverse, Output Out>
void runPass(int m, int s, float* work, std::int64_t points, const float* table, float* dst)
{
    const std::int64_t subLength = std::int64_t{1} << s;
    // The sections before this pass's hold 2^s - 4 complex values.
    const float* twiddles = table + 2 * (subLength - 4);
    if (radixPassRadix_sse4(m, s) == 8)
        radixPass<Inverse, 8, Out>(work, points, subLength, twiddles, dst);
    else
        radixPass<Inverse, 4, Out>(work, points, subLength, twiddles, dst);
}

// Every pass after the first, the last one writing dst as Out says.
template <bool Inverse, Output Out>
void runPasses(float* work, std::int64_t points, const float* table, float* dst)
{
    int m = 0;
    while ((std::int64_t{1} << m) < points)
        ++m;
    int s = 2;
    for (int next = 0; s < m; s = next)
    {
        next = s + (radixPassRadix_sse4(m, s) == 8 ? 3 : 2);
        if (next < m)
            runPass<Inverse, Output::work>(m, s, work, points, table, work);
        else
            runPass<Inverse, Out>(m, s, work, points, table, dst);
    }
}

// The 8-point DFT in straight lines, one value per lane of scalar floats.
template <bool Inverse>
void transform8(const float* pSrc, float* pDst)
{
    struct Scalar
    {
        float re;
        float im;
    };
    Scalar x[8];
    for (int n = 0; n < 8; ++n)
        x[n] = {pSrc[2 * n], pSrc[2 * n + 1]};
    radixButterfly<8, Inverse>(x, kSqrtHalf);
    for (int k = 0; k < 8; ++k)
    {
        pDst[2 * k] = x[k].re;
        pDst[2 * k + 1] = x[k].im;
    }
}

bool isAligned16(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

template <bool Inverse>
void transform(const float* pSrc, float* pDst, std::int64_t points, const float* table, const std::int32_t* bitReversal,
               float* pWork)
{
    if (points == 8)
    {
        transform8<Inverse>(pSrc, pDst);
        return;
    }
    float* work = pDst != pSrc && isAligned16(pDst) ? pDst : pWork;
    firstPass<Inverse>(pSrc, work, points, bitReversal);
    runPasses<Inverse, Output::interleaved>(work, points, table, pDst);
}

template <bool Inverse>
void core(float* data, std::int64_t points, const float* table, float* pWork, int bInterleave)
{
    float* work = isAligned16(data) ? data : pWork;
    firstPassConsecutive<Inverse>(data, work, points);
    if (bInterleave == 1)
        runPasses<Inverse, Output::interleaved>(work, points, table, data);
    else
        runPasses<Inverse, Output::blocks>(work, points, table, data);
}
} // namespace

#include "kernels/common/ComplexFftRadixEntries.inc"

void radixPassesForward_sse4(float* pWork, std::int64_t iNumComplex, const float* pTwiddles, float* pDst)
{
    runPasses<false, Output::blocks>(pWork, iNumComplex, pTwiddles, pDst);
}

void radixPassesInverse_sse4(float* pWork, std::int64_t iNumComplex, const float* pTwiddles, float* pDst)
{
    runPasses<true, Output::blocks>(pWork, iNumComplex, pTwiddles, pDst);
}
