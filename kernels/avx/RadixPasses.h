#pragma once

// The passes of the AVX radix complex FFT, shared by its interleaved forms
// (kernels/avx/ComplexFftRadix.cpp) and its split-array forms
// (kernels/avx/ComplexFftSplit.cpp), which differ only in where the first
// pass gathers its values and where the last pass stores them: written once
// so that both give the same bits. Functions of internal linkage only
// (kernels/CMakeLists.txt); for the AVX set's ISA sources only.
//
// The work area holds 4-blocks after the first pass and 8-blocks after every
// later one (4 or 8 real parts, then as many imaginary parts); above 2048
// points the passes up to length 2048 run chunk by chunk (16 KB each) before
// the longer ones run over the whole array.

#ifndef __AVX__
#error "kernels/avx/RadixPasses.h needs -mavx: include it only in the AVX set's ISA sources"
#endif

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

// Radix 4 without twiddles, the bit reversal folded in: group g takes the
// values h + r M/4 (h = rev(g) over m - 2 bits, r = 0..3) and leaves its
// 4-point DFT in 4-block g of the work area. Each step gathers 8 values of
// every quarter at the index's block start b and at b + M/8, and writes the
// 16 groups they feed. Gather::load(p) gives the 8 values from point p on in
// some lane order; lane l's butterfly has its output block
// Gather::kLaneBlock[l] M/32 blocks on, the bit reversal of the lane's
// input position over 3 bits.
template <bool Inverse, typename Gather>
void firstPass(const Gather& gather, float* work, std::int64_t points, const std::int32_t* bitReversal)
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
            const std::int64_t point = blockStart + half * eighth;
            Complex8 a0 = gather.load(point);
            Complex8 a1 = gather.load(point + quarter);
            Complex8 a2 = gather.load(point + 2 * quarter);
            Complex8 a3 = gather.load(point + 3 * quarter);
            radix4<Inverse>(a0, a1, a2, a3);
            __m256 rows[8] = {a0.re, a1.re, a2.re, a3.re, a0.im, a1.im, a2.im, a3.im};
            transpose8(rows);
            float* out = work + 8 * (2 * t + half);
#pragma GCC unroll 8
            for (int lane = 0; lane < 8; ++lane)
                _mm256_store_ps(out + 8 * Gather::kLaneBlock[lane] * laneBlockStride, rows[lane]);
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

// Where every pass but the last leaves its 8-blocks: back in the work area.
struct WorkStore
{
    float* work;

    void operator()(std::int64_t position, Complex8 x) const
    {
        _mm256_store_ps(work + 2 * position, x.re);
        _mm256_store_ps(work + 2 * position + 8, x.im);
    }
};

// A pass of radix 4 or 8 on 8-blocks over the positions [begin, end):
// groups of Radix sub-transforms of subLength values, standing in the
// bit-reversed order of their residues, become transforms of Radix
// subLength values in natural order. store(position, x) takes the 8 results
// from position on.
template <bool Inverse, int Radix, typename Store>
void radixPass(const float* work, std::int64_t begin, std::int64_t end, std::int64_t subLength, const float* twiddles,
               const Store& store)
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
                store(group + q * subLength + k, x[q]);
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
void runPass(const Pass& pass, float* work, std::int64_t begin, std::int64_t end, const float* table)
{
    if (pass.bits == 2)
        secondPass<Inverse>(work, begin, end, pass.twiddles(table));
    else if (pass.radix == 8)
        radixPass<Inverse, 8>(work, begin, end, pass.subLength(), pass.twiddles(table), WorkStore{work});
    else
        radixPass<Inverse, 4>(work, begin, end, pass.subLength(), pass.twiddles(table), WorkStore{work});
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
            runPass<Inverse>(plan.passes[i], work, begin, begin + plan.chunk, table);
    }
    for (int i = plan.chunked; i < plan.count - 1; ++i)
        runPass<Inverse>(plan.passes[i], work, 0, points, table);
}

// The last pass (radix 4 or 8, never the second) over the whole array, its
// results through store.
template <bool Inverse, typename Store>
void runLastPass(const PassPlan& plan, const float* work, std::int64_t points, const float* table, const Store& store)
{
    const Pass& last = plan.passes[plan.count - 1];
    if (last.radix == 8)
        radixPass<Inverse, 8>(work, 0, points, last.subLength(), last.twiddles(table), store);
    else
        radixPass<Inverse, 4>(work, 0, points, last.subLength(), last.twiddles(table), store);
}
} // namespace
