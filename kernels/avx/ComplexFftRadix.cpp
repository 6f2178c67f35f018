// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/ComplexFftRadix.h"

#include "kernels/avx/FftBlocks.h"
#include "kernels/avx/RealFftSetup.h"

#include <immintrin.h>

#include <cstdint>

namespace
{
// sqrt(1/2) one unit above the float nearest to it (bits 0x3F3504F4): the
// factor the radix-8 combination is defined with.
constexpr float kSqrtHalf = 0x1.6a09e8p-1f;

// The passes up to this result length run chunk by chunk: 16 KB of complex
// values stay in the first-level cache.
constexpr std::int64_t kChunkPoints = 2048;

// Transposing the first pass's lanes: lane l holds the butterfly whose
// output block lies rev3(l')·M/32 blocks on, l' the lane's input position.
constexpr std::int64_t kFirstPassLaneBlock[8] = {0, 4, 1, 5, 2, 6, 3, 7};

// Radix 4 without twiddles, the bit reversal folded in: group g takes
// pSrc[h + r M/4] (h = rev(g) over m - 2 bits, r = 0..3) and leaves its
// 4-point DFT in 4-block g of the work area. Each step reads 8 consecutive
// values of every quarter at the index's block start b and at b + M/8, and
// writes the 16 groups they feed.
template <bool Inverse>
void firstPass(const float* src, float* work, std::int64_t points, const std::int32_t* bitReversal)
{
    const std::int64_t quarter = points / 4;
    const std::int64_t eighth = points / 8;
    const std::int64_t laneBlockStride = points / 32;
    const std::int64_t steps = points / 64;
    for (std::int64_t t = 0; t < steps; ++t)
    {
        const std::int64_t blockStart = std::int64_t{bitReversal[16 * t]} * 4; // 8 rev(t) values
        for (std::int64_t half = 0; half < 2; ++half)
        {
            const float* p = src + 2 * (blockStart + half * eighth);
            Complex8 a0 = loadInterleaved(p);
            Complex8 a1 = loadInterleaved(p + 2 * quarter);
            Complex8 a2 = loadInterleaved(p + 4 * quarter);
            Complex8 a3 = loadInterleaved(p + 6 * quarter);
            radix4<Inverse>(a0, a1, a2, a3);
            __m256 rows[8] = {a0.re, a1.re, a2.re, a3.re, a0.im, a1.im, a2.im, a3.im};
            transpose8(rows);
            float* out = work + 8 * (2 * t + half);
            #pragma GCC unroll 8
            for (int lane = 0; lane < 8; ++lane)
                _mm256_store_ps(out + 8 * kFirstPassLaneBlock[lane] * laneBlockStride, rows[lane]);
        }
    }
}

// Radix 4 from 4-blocks of length-4 transforms to 8-blocks of length-16
// ones, over the positions [begin, end) of the work area.
template <bool Inverse>
void secondPass(float* work, std::int64_t begin, std::int64_t end, const float* twiddles)
{
    const Complex4 w1 = {_mm_load_ps(twiddles), _mm_load_ps(twiddles + 4)};
    const Complex4 w2 = {_mm_load_ps(twiddles + 8), _mm_load_ps(twiddles + 12)};
    const Complex4 w3 = {_mm_load_ps(twiddles + 16), _mm_load_ps(twiddles + 20)};
    for (std::int64_t position = begin; position < end; position += 16)
    {
        float* p = work + 2 * position;
        // The sub-transforms stand in the bit-reversed order of their
        // residues: 0, 2, 1, 3.
        Complex4 x0 = {_mm_load_ps(p), _mm_load_ps(p + 4)};
        Complex4 x2 = {_mm_load_ps(p + 8), _mm_load_ps(p + 12)};
        Complex4 x1 = {_mm_load_ps(p + 16), _mm_load_ps(p + 20)};
        Complex4 x3 = {_mm_load_ps(p + 24), _mm_load_ps(p + 28)};
        x1 = twiddle<Inverse>(x1, w1);
        x2 = twiddle<Inverse>(x2, w2);
        x3 = twiddle<Inverse>(x3, w3);
        radix4<Inverse>(x0, x1, x2, x3);
        _mm_store_ps(p, x0.re);
        _mm_store_ps(p + 4, x1.re);
        _mm_store_ps(p + 8, x0.im);
        _mm_store_ps(p + 12, x1.im);
        _mm_store_ps(p + 16, x2.re);
        _mm_store_ps(p + 20, x3.re);
        _mm_store_ps(p + 24, x2.im);
        _mm_store_ps(p + 28, x3.im);
    }
}

// Where a pass leaves its results: in 8-blocks in the work area (every pass
// but the last), or, for the last, interleaved or in 8-blocks at dst (the
// work area itself, or the destination at any alignment).
enum class Output
{
    work,
    interleaved,
    blocks,
};

// A pass of radix 4 or 8 on 8-blocks over the positions [begin, end):
// groups of Radix sub-transforms of subLength values, standing in the
// bit-reversed order of their residues, become transforms of Radix
// subLength values in natural order.
template <bool Inverse, int Radix, Output Out>
void radixPass(float* work, std::int64_t begin, std::int64_t end, std::int64_t subLength, const float* twiddles,
               float* dst)
{
    for (std::int64_t group = begin; group < end; group += Radix * subLength)
    {
        const float* w = twiddles;
        for (std::int64_t k = 0; k < subLength; k += 8, w += 16 * (Radix - 1))
        {
            Complex8 x[Radix];
            #pragma GCC unroll 8
            for (int leg = 0; leg < Radix; ++leg)
            {
                const float* p = work + 2 * (group + leg * subLength + k);
                x[legResidue<Radix>(leg)] = {_mm256_load_ps(p), _mm256_load_ps(p + 8)};
            }
            #pragma GCC unroll 8
            for (int j = 1; j < Radix; ++j)
            {
                const Complex8 wj = {_mm256_load_ps(w + 16 * (j - 1)), _mm256_load_ps(w + 16 * (j - 1) + 8)};
                x[j] = twiddle<Inverse>(x[j], wj);
            }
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
                    _mm256_storeu_ps(dst + 2 * position, x[q].re);
                    _mm256_storeu_ps(dst + 2 * position + 8, x[q].im);
                }
                else
                {
                    _mm256_store_ps(work + 2 * position, x[q].re);
                    _mm256_store_ps(work + 2 * position + 8, x[q].im);
                }
            }
        }
    }
}

struct Pass
{
    int bits; // s: index bits combined before the pass
    int radix;

    std::int64_t subLength() const { return std::int64_t{1} << bits; }
    std::int64_t resultLength() const { return subLength() * radix; }
    // The pass's section of the twiddle table: the sections before it hold
    // 2^s - 4 complex values.
    const float* twiddles(const float* table) const { return table + 2 * (subLength() - 4); }
};

template <bool Inverse>
void runPass(const Pass& pass, float* work, std::int64_t begin, std::int64_t end, const float* table, float* dst)
{
    if (pass.bits == 2)
        secondPass<Inverse>(work, begin, end, pass.twiddles(table));
    else if (pass.radix == 8)
        radixPass<Inverse, 8, Output::work>(work, begin, end, pass.subLength(), pass.twiddles(table), dst);
    else
        radixPass<Inverse, 4, Output::work>(work, begin, end, pass.subLength(), pass.twiddles(table), dst);
}

// The passes after the first for M = points, and how many of them (never
// the last) run chunk by chunk.
struct PassPlan
{
    Pass passes[16];
    int count = 0;
    int chunked = 0;
    std::int64_t chunk = 0;

    explicit PassPlan(std::int64_t points)
    {
        int m = 0;
        while ((std::int64_t{1} << m) < points)
            ++m;
        for (int s = 2; s < m; s += passes[count - 1].radix == 8 ? 3 : 2)
            passes[count++] = {s, radixPassRadix_avx(m, s)};
        chunk = points < kChunkPoints ? points : kChunkPoints;
        while (chunked < count - 1 && passes[chunked].resultLength() <= chunk)
            ++chunked;
    }
};

// Every pass but the last: up to the chunk length chunk by chunk (one chunk
// of all the points up to 2048), each chunk after firstPassOfChunk(begin,
// end), then the longer ones over the whole array.
template <bool Inverse, typename FirstPassOfChunk>
void runPassesButLast(const PassPlan& plan, float* work, std::int64_t points, const float* table,
                      const FirstPassOfChunk& firstPassOfChunk)
{
    for (std::int64_t begin = 0; begin < points; begin += plan.chunk)
    {
        firstPassOfChunk(begin, begin + plan.chunk);
        for (int i = 0; i < plan.chunked; ++i)
            runPass<Inverse>(plan.passes[i], work, begin, begin + plan.chunk, table, work);
    }
    for (int i = plan.chunked; i < plan.count - 1; ++i)
        runPass<Inverse>(plan.passes[i], work, 0, points, table, work);
}

template <bool Inverse, Output Out>
void runLastPass(const PassPlan& plan, float* work, std::int64_t points, const float* table, float* dst)
{
    const Pass& last = plan.passes[plan.count - 1];
    if (last.radix == 8)
        radixPass<Inverse, 8, Out>(work, 0, points, last.subLength(), last.twiddles(table), dst);
    else
        radixPass<Inverse, 4, Out>(work, 0, points, last.subLength(), last.twiddles(table), dst);
}

template <bool Inverse>
void transform(const float* pSrc, float* pDst, std::int64_t points, const float* table,
               const std::int32_t* bitReversal, float* pWork)
{
    const bool dstIsWork = pDst != pSrc && (reinterpret_cast<std::uintptr_t>(pDst) & 31) == 0;
    float* work = dstIsWork ? pDst : pWork;
    const PassPlan plan(points);
    firstPass<Inverse>(pSrc, work, points, bitReversal);
    runPassesButLast<Inverse>(plan, work, points, table, [](std::int64_t, std::int64_t) {});
    runLastPass<Inverse, Output::interleaved>(plan, work, points, table, pDst);
}

// The first pass on input in bit-reversed order: group g is the values
// 4g..4g+3 (a0, a2, a1, a3 of the 4-point formulas), its DFT goes to 4-block
// g. Eight groups a step: their rows transposed into split form and back.
template <bool Inverse>
void firstPassConsecutive(const float* src, float* work, std::int64_t begin, std::int64_t end)
{
    for (std::int64_t group = begin / 4; group < end / 4; group += 8)
    {
        __m256 rows[8];
        #pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            rows[i] = _mm256_loadu_ps(src + 8 * (group + i));
        transpose8(rows);
        Complex8 a0 = {rows[0], rows[1]};
        Complex8 a2 = {rows[2], rows[3]};
        Complex8 a1 = {rows[4], rows[5]};
        Complex8 a3 = {rows[6], rows[7]};
        radix4<Inverse>(a0, a1, a2, a3);
        __m256 out[8] = {a0.re, a1.re, a2.re, a3.re, a0.im, a1.im, a2.im, a3.im};
        transpose8(out);
        #pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            _mm256_store_ps(work + 8 * (group + i), out[i]);
    }
}

template <bool Inverse>
void core(float* data, std::int64_t points, const float* table, float* pWork, int bInterleave)
{
    float* work = (reinterpret_cast<std::uintptr_t>(data) & 31) == 0 ? data : pWork;
    const PassPlan plan(points);
    runPassesButLast<Inverse>(plan, work, points, table, [data, work](std::int64_t begin, std::int64_t end) {
        firstPassConsecutive<Inverse>(data, work, begin, end);
    });
    if (bInterleave != 0)
        runLastPass<Inverse, Output::interleaved>(plan, work, points, table, data);
    else
        runLastPass<Inverse, Output::blocks>(plan, work, points, table, data);
}
} // namespace

#include "kernels/common/ComplexFftRadixEntries.inc"
