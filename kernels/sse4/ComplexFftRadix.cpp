// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ComplexFftRadix.h"

#include "kernels/sse4/ComplexFftRadixPasses.h"

#include <cstdint>

namespace
{
bool isAligned16(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

template <bool Inverse>
void transform(const float* pSrc, float* pDst, std::int64_t points, const float* table, const std::int32_t* bitReversal,
               float* pWork)
{
    // firstPass runs points / 16 steps, which is 0 for 8 points, so this size needs its own path.
    if (points == 8)
    {
        transform8<Inverse>(pSrc, pSrc + 1, 2, pDst, pDst + 1, 2, kSqrtHalf);
        return;
    }
    // pDst can't be the work area when it is pSrc: firstPass reads scattered positions while it
    // stores blocks, and would overwrite values still to be read.
    float* work = pDst != pSrc && isAligned16(pDst) ? pDst : pWork;
    firstPass<Inverse>(pSrc, work, points, bitReversal);
    RadixPasses::run<Inverse>(work, points, table, InterleavedSink<false>{pDst});
}

template <bool Inverse>
void core(float* data, std::int64_t points, const float* table, float* pWork, int bInterleave)
{
    // Unlike transform, this may overwrite its own input, because the values already stand in
    // bit-reversed order.
    float* work = isAligned16(data) ? data : pWork;
    firstPassConsecutive<Inverse>(data, work, points);
    // Both sinks target data, so the last pass also brings the result back when the passes ran in
    // pWork.
    if (bInterleave == 1)
        RadixPasses::run<Inverse>(work, points, table, InterleavedSink<false>{data});
    else
        RadixPasses::run<Inverse>(work, points, table, BlocksSink<false>{data});
}
} // namespace

#include "kernels/shared/ComplexFftRadixEntries.inc"
