// Built for baseline x86-64: the split phase over the SSE2 layer, with the
// SSE3 set's select by bits.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/PhaseSplitKernel.h"

#include "kernels/vec/VecSse2.h"

namespace
{
namespace vec
{
using namespace vec_sse2;

inline Float select(Float mask, Float whenSet, Float whenClear)
{
    return selectByBits(mask, whenSet, whenClear);
}
} // namespace vec
} // namespace

#include "kernels/sse/PhaseSteps.inc"

void computePhaseSplit_sse3(const float* pRe, const float* pIm, float* pDst, int iLength)
{
    phaseSplitLoop(pRe, pIm, pDst, iLength);
}
