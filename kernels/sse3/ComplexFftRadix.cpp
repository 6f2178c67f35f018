// Baseline code (SSE2): level 3 runs it.

#include "kernels/sse3/ComplexFftRadix.h"

#include "kernels/sse3/ComplexFftRadixStages.h"

#include <cstdint>

namespace
{
// Runs each transform in a 16-byte aligned stage buffer and leaves only the last stage to write
// the caller's array in its final layout. The exported kernels fix the direction as a template
// argument and enter by one of two routes: natural-order input is reordered through the index
// during the first stage, input already in bit-reversed order skips that. Both routes then share
// the later stages, which choose their stores by the alignment of the destination.
bool isAligned16(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

// The stages after the first, the last one writing dst in the layout of
// Sink, with aligned stores when dst allows them.
template <bool Inverse, template <bool> class Sink>
void laterStagesTo(float* buffer, std::int64_t points, const float* table, float* dst)
{
    if (isAligned16(dst))
        RadixPasses::run<Inverse>(buffer, points, table, Sink<true>{dst});
    else
        RadixPasses::run<Inverse>(buffer, points, table, Sink<false>{dst});
}

template <bool Inverse>
void transform(const float* pSrc, float* pDst, std::int64_t points, const float* table, const std::int32_t* index,
               float* pWork)
{
    // The first stage reads scattered source positions while it fills the buffer, so running it in
    // place would overwrite values that later groups still need. Hence pSrc == pDst goes through
    // pWork even when the array is aligned.
    float* buffer = pDst != pSrc && isAligned16(pDst) ? pDst : pWork;
    firstStage<Inverse>(pSrc, buffer, points, index);
    laterStagesTo<Inverse, InterleavedSink>(buffer, points, table, pDst);
}

template <bool Inverse>
void transformPermuted(float* data, std::int64_t points, const float* table, float* pWork, int interleaveOut)
{
    // No reordering is left to do, so the array itself can serve as the stage buffer, and pWork is
    // needed only off a 16-byte boundary.
    float* buffer = isAligned16(data) ? data : pWork;
    firstPassConsecutive<Inverse>(data, buffer, points);
    // Only the value 1 interleaves; any other value, not just 0, leaves blocks of four.
    if (interleaveOut == 1)
        laterStagesTo<Inverse, InterleavedSink>(buffer, points, table, data);
    else
        laterStagesTo<Inverse, BlocksSink>(buffer, points, table, data);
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
