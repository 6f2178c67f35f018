#pragma once

// The passes of the SSE4 set's radix complex FFT (kernels/sse4/
// ComplexFftRadix.h), for its interleaved kernels and their split-array
// forms (kernels/sse4/ComplexFftSplit.h): the set's first pass with the bit
// reversal folded in; the first pass on permuted input, the later passes and
// their sinks are shared (kernels/sse/RadixFftPasses.h), the later
// passes planned by radixPassRadix_sse4. Include after
// kernels/sse4/KernelSet.h in the set's ISA objects. Functions of internal
// linkage only (kernels/CMakeLists.txt).

#include "kernels/sse4/RealFftSetup.h"
#include "kernels/sse4/Vec.h"

#include "kernels/vec/VecComplex.h" // over the set's vector layer

#include "kernels/common/FftButterflies.h"
#include "kernels/sse/ComplexBlocks.h"
#include "kernels/sse/RadixFftPasses.h"
#include "kernels/sse/SplitFftSteps.h"

#include <smmintrin.h>

#include <cstdint>

namespace
{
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

// The passes after the first, planned by the set's radix choice.
using RadixPasses = SseRadixPasses<radixPassRadix_sse4>;
} // namespace
