// Baseline code (SSE2): level 3 runs it.

#include "kernels/sse3/RealFftTransforms.h"

#include "kernels/common/RealFftCalls.h"
#include "kernels/sse3/ComplexFftLarge.h"
#include "kernels/sse3/ComplexFftRadix.h"
#include "kernels/sse3/ElementwiseKernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse3/RealFftHandlerTables.h"
#include "kernels/sse3/RealFftSplitSteps.h"

#include <cstdint>

namespace
{
constexpr int kLastRealHandlerOrder = 4;    // one real handler, no split step
constexpr int kLastComplexHandlerOrder = 6; // a complex handler of N/2 points
constexpr int kPermutedOrder = 17;          // a separate permutation, then the permuted radix FFT
constexpr int kFirstLargeOrder = 18;        // the cache-blocked path, which scales by itself
constexpr int kLastOrder = 29;

using Tables = RealFftHandlerTablesSse3;

// Runs over the n floats of pDst, and a zero flag leaves them untouched.
void scale(const RealFftTables& tables, int scaleFlag, float* pDst, int n)
{
    if (scaleFlag != 0)
        multiplyConstant_sse3(tables.fScale, pDst, n);
}
} // namespace

KernelStatus realFftForward_sse3(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork)
{
    return runTransform(pSrc, pDst, pTables, pWork, kLastOrder, [&](float* work, int n, int m) {
        const RealFftTables& tables = *pTables;
        if (tables.iOrder <= kLastComplexHandlerOrder)
        {
            // Orders 5 and 6 run a complex handler here and go on to the split step below. The
            // handler gets the scale flag itself, so no call to scale follows.
            runCodelet<Tables>(realFftHandlerTables_sse3.forward, tables, kLastRealHandlerOrder, tables.iScaleForward,
                               pSrc, pDst);
            if (tables.iOrder <= kLastRealHandlerOrder)
                return; // the real handler wrote the packed spectrum
        }
        else if (tables.iOrder < kPermutedOrder)
        {
            complexFftRadixForward_sse3(pSrc, pDst, m, tables.pRadixTwiddles, tables.pBitReversal, work);
            scale(tables, tables.iScaleForward, pDst, n);
        }
        else if (tables.iOrder == kPermutedOrder)
        {
            // The permutation has a separate routine for a shared buffer; either way pDst holds
            // the permuted points, and the FFT then runs in place there.
            if (pSrc == pDst)
                bitReversePermuteInPlaceComplexFloat_sse3(pDst, m, tables.pBitReversal);
            else
                bitReversePermuteCopyComplexFloat_sse3(pSrc, pDst, m, tables.pBitReversal);
            complexFftRadixForwardPermuted_sse3(pDst, m, tables.pRadixTwiddles, work, 1);
            scale(tables, tables.iScaleForward, pDst, n);
        }
        else
        {
            complexFftLargeForward_sse3(pTables, pSrc, pDst, tables.iOrder - 1, work);
        }
        // Value 0 is its own partner and the split step leaves it out. Its two results are real,
        // so they share the first pair. Both inputs are read before either is overwritten. With 32
        // samples of 1, unscaled, a = b = 16 gives R0 = 32 and R(N/2) = 0.
        const float a = pDst[0];
        const float b = pDst[1];
        pDst[0] = a + b; // R0
        pDst[1] = a - b; // R(N/2)
        realPostProcessForward_sse3(pDst, m, tables.pPostTwiddles);
    });
}

KernelStatus realFftInverse_sse3(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork)
{
    return runTransform(pSrc, pDst, pTables, pWork, kLastOrder, [&](float* work, int n, int m) {
        const RealFftTables& tables = *pTables;
        // The real handlers take the packed spectrum directly, so this exit must come before pair
        // 0 is combined.
        if (tables.iOrder <= kLastRealHandlerOrder)
        {
            runCodelet<Tables>(realFftHandlerTables_sse3.inverse, tables, kLastRealHandlerOrder, tables.iScaleInverse,
                               pSrc, pDst);
            return;
        }
        // Both values are read first because pSrc may be pDst. The sums are not halved, to match
        // the doubled spectrum the pre-processing writes: R0 = 32 and R(N/2) = 0 give 32 and 32,
        // twice the 16 and 16 of the forward direction.
        const float a = pSrc[0]; // R0
        const float b = pSrc[1]; // R(N/2)
        pDst[0] = a + b;
        pDst[1] = a - b;
        realPreProcessInverse_sse3(pSrc, pDst, m, tables.pPreTwiddles);
        if (tables.iOrder <= kLastComplexHandlerOrder)
        {
            // From here on the input is pDst, where the pre-processing left the complex spectrum,
            // so each inverse FFT below runs in place.
            runCodelet<Tables>(realFftHandlerTables_sse3.inverse, tables, kLastRealHandlerOrder, tables.iScaleInverse,
                               pDst, pDst);
            return;
        }
        if (tables.iOrder < kPermutedOrder)
        {
            complexFftRadixInverse_sse3(pDst, pDst, m, tables.pRadixTwiddles, tables.pBitReversal, work);
        }
        else if (tables.iOrder == kPermutedOrder)
        {
            // No copying permutation is needed, as the data is already in pDst.
            bitReversePermuteInPlaceComplexFloat_sse3(pDst, m, tables.pBitReversal);
            complexFftRadixInversePermuted_sse3(pDst, m, tables.pRadixTwiddles, work, 1);
        }
        else
        {
            complexFftLargeInverse_sse3(pTables, pDst, pDst, tables.iOrder - 1, work);
            // Leaves before the scaling below, which would otherwise be applied a second time.
            return;
        }
        scale(tables, tables.iScaleInverse, pDst, n);
    });
}
