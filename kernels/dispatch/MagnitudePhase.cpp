// The dispatch level's own magnitude and phase entries: the SSE4 set's
// checks in front of the SSE4 set's kernels.

#include "kernels/dispatch/LevelDispatch.h"

#include "kernels/sse4/Kernels.h"

KernelStatus computeMagnitude_gen(const float* pSrcComplex, float* pDst, int iNumComplex)
{
    if (pSrcComplex == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (iNumComplex <= 0)
        return kernelBadLength;
    computeMagnitudeKernel_sse4(pSrcComplex, pDst, iNumComplex);
    return kernelOk;
}

KernelStatus computePhase_gen(const float* pSrcComplex, float* pDst, int iNumComplex)
{
    if (pSrcComplex == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (iNumComplex < 1)
        return kernelBadLength;
    computePhaseKernel_sse4(pSrcComplex, pDst, iNumComplex);
    return kernelOk;
}
