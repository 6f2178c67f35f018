// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ComplexFftStride8.h"

#include "kernels/sse4/ComplexFftRadixPasses.h"

#include <smmintrin.h>

#include <cstdint>

namespace
{
bool isAligned16(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

// Where the first pass finds the four consecutive points 8h..8h+3 of a
// quarter of the source, in split form (lane r: point 8h + r).
struct InterleavedSource
{
    const float* points;

    // offset: the first point's index.
    Complex4 load(std::int64_t offset) const
    {
        const float* p = points + 2 * offset;
        return splitPairs(_mm_loadu_ps(p), _mm_loadu_ps(p + 4));
    }
};

struct SplitSource
{
    const float* re;
    const float* im;

    Complex4 load(std::int64_t offset) const { return {_mm_loadu_ps(re + offset), _mm_loadu_ps(im + offset)}; }
};

// The first radix-4 pass of the four c-point transforms at once. Step i
// takes h = rev(i) over m - 2 bits from index entry i (2h) and the points
// 8h..8h+3 of each quarter of the 8c source: lane r of quarter q is
// y_r[h + q c/4], the four values of group i of the transform of y_r, whose
// 4-point DFT goes to 4-block i of sub-array r (2c floats each) of the work
// area. The index's trailing 0 is not an end mark here (its first entry is 0
// too): the pass runs its c/4 steps.
template <bool Inverse, typename Source>
void firstPassStride8(Source source, float* work, std::int64_t subLength, const std::int32_t* bitReversal)
{
    const std::int64_t quarter = 2 * subLength;
    const std::int64_t subArray = 2 * subLength; // floats
    for (std::int64_t i = 0; i < subLength / 4; ++i)
    {
        const std::int64_t first = 4 * std::int64_t{bitReversal[i]};
        Complex4 a[4];
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q)
            a[q] = source.load(first + q * quarter);
        radix4<Inverse>(a[0], a[1], a[2], a[3]);
        float* const blocks[4] = {work + 8 * i, work + subArray + 8 * i, work + 2 * subArray + 8 * i,
                                  work + 3 * subArray + 8 * i};
        storeGroups(a[0], a[1], a[2], a[3], blocks);
    }
}

// The radix FFT's later passes on each sub-array in turn, the table read from
// its start for each, the results in 4-blocks at dst.
template <bool Inverse>
void subArrayPasses(float* work, std::int64_t subLength, const float* table, float* dst)
{
    for (int r = 0; r < 4; ++r)
    {
        const std::int64_t offset = 2 * subLength * r;
        RadixPasses::run<Inverse>(work + offset, subLength, table, BlocksSink<false>{dst + offset});
    }
}

template <bool Inverse>
void subTransforms(const float* pSrc, float* pDst, std::int64_t subLength, const float* table,
                   const std::int32_t* bitReversal, float* pWork)
{
    float* work = pDst != pSrc && isAligned16(pDst) ? pDst : pWork;
    firstPassStride8<Inverse>(InterleavedSource{pSrc}, work, subLength, bitReversal);
    subArrayPasses<Inverse>(work, subLength, table, pDst);
}

template <bool Inverse>
void subTransformsSplit(const float* pSrcRe, const float* pSrcIm, float* pDst, std::int64_t subLength,
                        const float* table, const std::int32_t* bitReversal)
{
    firstPassStride8<Inverse>(SplitSource{pSrcRe, pSrcIm}, pDst, subLength, bitReversal);
    subArrayPasses<Inverse>(pDst, subLength, table, pDst);
}

// Where the combining pass puts output q of a group: the 4 points j..j+3 of
// X at j + q a.
struct InterleavedOutput
{
    float* points;

    void store(std::int64_t offset, Complex4 x) const
    {
        float* p = points + 2 * offset;
        _mm_storeu_ps(p, _mm_unpacklo_ps(x.re, x.im));
        _mm_storeu_ps(p + 4, _mm_unpackhi_ps(x.re, x.im));
    }
};

struct SplitOutput
{
    float* re;
    float* im;

    void store(std::int64_t offset, Complex4 x) const
    {
        _mm_storeu_ps(re + offset, x.re);
        _mm_storeu_ps(im + offset, x.im);
    }
};

// The radix FFT's last radix-8 pass over iCount of the a values of Y_0..Y_7,
// which stand in natural order (Y_s at s a), where that pass finds them in
// the bit-reversed order of their residues. With a scratch (src itself, given
// to the pass as scratch when the destination is off the 16-byte grid) the
// real parts of each group's first output are also left in the slot of Y_0's
// real parts, which the group has consumed by then.
template <bool Inverse, bool UsesScratch, typename Output>
void combine(const float* src, float* scratch, Output out, std::int64_t subLength, std::int64_t count,
             const float* twiddles)
{
    for (std::int64_t j = 0; j < count; j += 4, twiddles += 56)
    {
        Complex4 x[8];
#pragma GCC unroll 8
        for (int s = 0; s < 8; ++s)
            x[s] = loadBlock(src + 2 * (s * subLength + j));
#pragma GCC unroll 8
        for (int s = 1; s < 8; ++s)
            x[s] = twiddle<Inverse>(x[s], loadBlock(twiddles + 8 * (s - 1)));
        radixButterfly<8, Inverse>(x, kSqrtHalf);
        if constexpr (UsesScratch)
            _mm_store_ps(scratch + 2 * j, x[0].re);
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q)
            out.store(j + q * subLength, x[q]);
    }
}

template <bool Inverse>
void combineInterleaved(float* pSrc, float* pDst, std::int64_t subLength, std::int64_t count, const float* twiddles)
{
    if (isAligned16(pDst))
        combine<Inverse, false>(pSrc, nullptr, InterleavedOutput{pDst}, subLength, count, twiddles);
    else
        combine<Inverse, true>(pSrc, pSrc, InterleavedOutput{pDst}, subLength, count, twiddles);
}

template <bool Inverse>
void combineSplit(const float* pSrc, float* pDstRe, float* pDstIm, std::int64_t subLength, std::int64_t count,
                  const float* twiddles)
{
    combine<Inverse, false>(pSrc, nullptr, SplitOutput{pDstRe, pDstIm}, subLength, count, twiddles);
}
} // namespace

void complexFftStride8SubForward_sse4(const float* pSrc, float* pDst, std::int64_t iSubLength, const float* pTwiddles,
                                      const std::int32_t* pBitReversal, float* pWork)
{
    subTransforms<false>(pSrc, pDst, iSubLength, pTwiddles, pBitReversal, pWork);
}

void complexFftStride8SubInverse_sse4(const float* pSrc, float* pDst, std::int64_t iSubLength, const float* pTwiddles,
                                      const std::int32_t* pBitReversal, float* pWork)
{
    subTransforms<true>(pSrc, pDst, iSubLength, pTwiddles, pBitReversal, pWork);
}

void complexFftStride8SubForwardSplit_sse4(const float* pSrcRe, const float* pSrcIm, float* pDst,
                                           std::int64_t iSubLength, const float* pTwiddles,
                                           const std::int32_t* pBitReversal)
{
    subTransformsSplit<false>(pSrcRe, pSrcIm, pDst, iSubLength, pTwiddles, pBitReversal);
}

void complexFftStride8SubInverseSplit_sse4(const float* pSrcRe, const float* pSrcIm, float* pDst,
                                           std::int64_t iSubLength, const float* pTwiddles,
                                           const std::int32_t* pBitReversal)
{
    subTransformsSplit<true>(pSrcRe, pSrcIm, pDst, iSubLength, pTwiddles, pBitReversal);
}

void complexFftRadix8CombineForward_sse4(float* pSrc, float* pDst, std::int64_t iSubLength, std::int64_t iCount,
                                         const float* pTwiddles)
{
    combineInterleaved<false>(pSrc, pDst, iSubLength, iCount, pTwiddles);
}

void complexFftRadix8CombineInverse_sse4(float* pSrc, float* pDst, std::int64_t iSubLength, std::int64_t iCount,
                                         const float* pTwiddles)
{
    combineInterleaved<true>(pSrc, pDst, iSubLength, iCount, pTwiddles);
}

void complexFftRadix8CombineForwardSplit_sse4(const float* pSrc, float* pDstRe, float* pDstIm, std::int64_t iSubLength,
                                              std::int32_t iCount, const float* pTwiddles)
{
    combineSplit<false>(pSrc, pDstRe, pDstIm, iSubLength, iCount, pTwiddles);
}

void complexFftRadix8CombineInverseSplit_sse4(const float* pSrc, float* pDstRe, float* pDstIm, std::int64_t iSubLength,
                                              std::int32_t iCount, const float* pTwiddles)
{
    combineSplit<true>(pSrc, pDstRe, pDstIm, iSubLength, iCount, pTwiddles);
}
