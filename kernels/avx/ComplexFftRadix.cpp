// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/ComplexFftRadix.h"

#include "kernels/avx/RadixPasses.h"

#include <immintrin.h>

#include <cstdint>

namespace
{
// The first pass's values from interleaved pairs: the lanes hold positions
// 0, 1, 4, 5, 2, 3, 6, 7 of the 8 loaded.
struct InterleavedGather
{
    static constexpr std::int64_t kLaneBlock[8] = {0, 4, 1, 5, 2, 6, 3, 7};

    const float* src;

    Complex8 load(std::int64_t point) const { return loadInterleaved(src + 2 * point); }
};

// The last pass's results as interleaved pairs at any alignment.
struct InterleavedStore
{
    float* dst;

    void operator()(std::int64_t position, Complex8 x) const { storeBlockInterleaved(dst + 2 * position, x); }
};

// The last pass's results in 8-blocks at any alignment.
struct BlockStore
{
    float* dst;

    void operator()(std::int64_t position, Complex8 x) const
    {
        _mm256_storeu_ps(dst + 2 * position, x.re);
        _mm256_storeu_ps(dst + 2 * position + 8, x.im);
    }
};

template <bool Inverse>
void transform(const float* pSrc, float* pDst, std::int64_t points, const float* table, const std::int32_t* bitReversal,
               float* pWork)
{
    const bool dstIsWork = pDst != pSrc && (reinterpret_cast<std::uintptr_t>(pDst) & 31) == 0;
    float* work = dstIsWork ? pDst : pWork;
    const PassPlan plan(points);
    firstPass<Inverse>(InterleavedGather{pSrc}, work, points, bitReversal);
    runPassesButLast<Inverse>(plan, work, points, table, [](std::int64_t, std::int64_t) {});
    runLastPass<Inverse>(plan, work, points, table, InterleavedStore{pDst});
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
        runLastPass<Inverse>(plan, work, points, table, InterleavedStore{data});
    else
        runLastPass<Inverse>(plan, work, points, table, BlockStore{data});
}
} // namespace

#include "kernels/shared/ComplexFftRadixEntries.inc"
