#pragma once

// The stages of the SSE3 set's radix complex FFTs (kernels/sse3/
// ComplexFftRadix.h), for its interleaved kernels and their planar forms
// (kernels/sse3/ComplexFftSplit.h): the set's first stage with the bit
// reversal folded in; the first stage on permuted input, the later stages
// and their sinks are shared (kernels/sse/RadixFftPasses.h), the later
// stages planned by radixStageRadix_sse3. Baseline code (SSE2). Functions of
// internal linkage only (kernels/CMakeLists.txt).

#include "kernels/sse3/RadixTwiddles.h"
#include "kernels/vec/VecBaseline.h"

#include "kernels/vec/VecComplex.h" // over the baseline vector layer

#include "kernels/common/FftButterflies.h"
#include "kernels/sse/ComplexBlocks.h"
#include "kernels/sse/RadixFftPasses.h"
#include "kernels/sse/SplitFftSteps.h"

#include <emmintrin.h>

#include <cstdint>

namespace
{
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

// The stages after the first, planned by the set's radix choice.
using RadixPasses = SseRadixPasses<radixStageRadix_sse3>;
} // namespace
