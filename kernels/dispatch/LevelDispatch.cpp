/*
 * Binds each of four operations to a row of six function pointers and forwards each stub call
 * through the column that one shared index selects. The stubs test neither arguments nor index, so
 * the status comes from the chosen entry.
 */
#include "kernels/dispatch/LevelDispatch.h"

#include "kernels/avx/MagnitudeKernels.h"
#include "kernels/avx/PhaseKernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

// Must stay within 0..5, as it subscripts six-element rows directly; one value moves all four
// operations together.
std::int32_t dispatchLevelIndex = 0;

// Constant initialisation: addresses only, nothing runs before main.
const LevelDispatchTable levelDispatchTable = {
    {complexAdd_gen, complexAdd_gen, complexAdd_gen, complexAdd_gen, complexAdd_gen, complexAddWide_gen},
    {complexSubtract_gen, complexSubtract_gen, complexSubtractAlt_gen, complexSubtractAlt_gen, complexSubtract_gen,
     complexSubtractWide_gen},
    {computeMagnitude_sse3, computeMagnitude_sse3, computeMagnitude_gen, computeMagnitude_gen, computeMagnitude_sse4,
     computeMagnitude_avx},
    {computePhase_sse3, computePhase_sse3, computePhase_gen, computePhase_gen, computePhase_sse4, computePhase_avx},
};

KernelStatus complexAddDispatch(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex)
{
    return levelDispatchTable.complexAdd[dispatchLevelIndex](pSrc1, pSrc2, pDst, iNumComplex);
}

// Source order matters: 5 in pSrc1 and 8 in pSrc2 give 3.
KernelStatus complexSubtractDispatch(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex)
{
    return levelDispatchTable.complexSubtract[dispatchLevelIndex](pSrc1, pSrc2, pDst, iNumComplex);
}

// In columns 2 and 3 a null pointer with a zero count yields kernelNullPointer, while the add and
// subtract rows yield kernelBadLength.
KernelStatus computeMagnitudeDispatch(const float* pSrcComplex, float* pDst, int iNumComplex)
{
    return levelDispatchTable.computeMagnitude[dispatchLevelIndex](pSrcComplex, pDst, iNumComplex);
}

KernelStatus computePhaseDispatch(const float* pSrcComplex, float* pDst, int iNumComplex)
{
    return levelDispatchTable.computePhase[dispatchLevelIndex](pSrcComplex, pDst, iNumComplex);
}
