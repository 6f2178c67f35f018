// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/ComplexFftSplit.h"

#include "kernels/avx/RadixPasses.h"

#include <immintrin.h>

#include <cstdint>

namespace
{
// The first pass's values from the two arrays: lane l holds position l of
// the 8 loaded.
struct SplitGather
{
    static constexpr std::int64_t kLaneBlock[8] = {0, 4, 2, 6, 1, 5, 3, 7};

    const float* re;
    const float* im;

    Complex8 load(std::int64_t point) const { return {_mm256_loadu_ps(re + point), _mm256_loadu_ps(im + point)}; }
};

// The last pass's results into the two arrays at any alignment.
struct SplitStore
{
    float* re;
    float* im;

    void operator()(std::int64_t position, Complex8 x) const
    {
        _mm256_storeu_ps(re + position, x.re);
        _mm256_storeu_ps(im + position, x.im);
    }
};

// The core's first pass on input in bit-reversed order: group g is the
// values 4g..4g+3 (a0, a2, a1, a3 of the 4-point formulas), its DFT goes to
// 4-block g. Eight groups a step from 32 values of each array: a 4 x 4
// transpose per 128-bit half leaves value j of the groups in the lane order
// 0, 2, 4, 6, 1, 3, 5, 7.
template <bool Inverse>
void firstPassSplitConsecutive(const float* re, const float* im, float* work, std::int64_t begin, std::int64_t end)
{
    constexpr std::int64_t kLaneGroup[8] = {0, 2, 4, 6, 1, 3, 5, 7};
    // 512 bytes ahead in both arrays: the next chunk's values arrive while
    // this one is computed.
    constexpr std::int64_t kPrefetchFloats = 128;
    const auto valuesOfGroups = [](const float* p) {
        const __m256 r0 = _mm256_loadu_ps(p);
        const __m256 r1 = _mm256_loadu_ps(p + 8);
        const __m256 r2 = _mm256_loadu_ps(p + 16);
        const __m256 r3 = _mm256_loadu_ps(p + 24);
        const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
        const __m256 t1 = _mm256_unpackhi_ps(r0, r1);
        const __m256 t2 = _mm256_unpacklo_ps(r2, r3);
        const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
        struct Values
        {
            __m256 v0, v1, v2, v3;
        };
        return Values{_mm256_shuffle_ps(t0, t2, 0x44), _mm256_shuffle_ps(t0, t2, 0xEE), _mm256_shuffle_ps(t1, t3, 0x44),
                      _mm256_shuffle_ps(t1, t3, 0xEE)};
    };
    for (std::int64_t group = begin / 4; group < end / 4; group += 8)
    {
        const float* r = re + 4 * group;
        const float* i = im + 4 * group;
        _mm_prefetch(reinterpret_cast<const char*>(r + kPrefetchFloats), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(i + kPrefetchFloats), _MM_HINT_T0);
        const auto real = valuesOfGroups(r);
        const auto imag = valuesOfGroups(i);
        Complex8 a0 = {real.v0, imag.v0};
        Complex8 a2 = {real.v1, imag.v1};
        Complex8 a1 = {real.v2, imag.v2};
        Complex8 a3 = {real.v3, imag.v3};
        radix4<Inverse>(a0, a1, a2, a3);
        __m256 out[8] = {a0.re, a1.re, a2.re, a3.re, a0.im, a1.im, a2.im, a3.im};
        transpose8(out);
#pragma GCC unroll 8
        for (int lane = 0; lane < 8; ++lane)
            _mm256_store_ps(work + 8 * (group + kLaneGroup[lane]), out[lane]);
    }
}

template <bool Inverse>
void transformSplit(const float* srcRe, const float* srcIm, float* dstRe, float* dstIm, std::int64_t points,
                    const float* table, const std::int32_t* bitReversal, float* work)
{
    const PassPlan plan(points);
    firstPass<Inverse>(SplitGather{srcRe, srcIm}, work, points, bitReversal);
    runPassesButLast<Inverse>(plan, work, points, table, [](std::int64_t, std::int64_t) {});
    runLastPass<Inverse>(plan, work, points, table, SplitStore{dstRe, dstIm});
}

// Every chunk is read by its first pass before the last pass writes the
// arrays, so the core runs in place through the work area.
template <bool Inverse>
void coreSplit(float* re, float* im, std::int64_t points, const float* table, float* work)
{
    const PassPlan plan(points);
    runPassesButLast<Inverse>(plan, work, points, table, [re, im, work](std::int64_t begin, std::int64_t end) {
        firstPassSplitConsecutive<Inverse>(re, im, work, begin, end);
    });
    runLastPass<Inverse>(plan, work, points, table, SplitStore{re, im});
}
} // namespace

void complexFftRadixForwardSplit_avx(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                     std::int32_t iNumComplex, const float* pTwiddles, const std::int32_t* pBitReversal,
                                     float* pWork)
{
    transformSplit<false>(pSrcRe, pSrcIm, pDstRe, pDstIm, iNumComplex, pTwiddles, pBitReversal, pWork);
}

void complexFftRadixInverseSplit_avx(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                                     std::int32_t iNumComplex, const float* pTwiddles, const std::int32_t* pBitReversal,
                                     float* pWork)
{
    transformSplit<true>(pSrcRe, pSrcIm, pDstRe, pDstIm, iNumComplex, pTwiddles, pBitReversal, pWork);
}

void complexFftRadixCoreForwardSplit_avx(float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles,
                                         float* pWork)
{
    coreSplit<false>(pRe, pIm, iNumComplex, pTwiddles, pWork);
}

void complexFftRadixCoreInverseSplit_avx(float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles,
                                         float* pWork)
{
    coreSplit<true>(pRe, pIm, iNumComplex, pTwiddles, pWork);
}
