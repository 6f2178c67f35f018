// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/RealFftTransforms.h"

#include "kernels/avx/ComplexFftLarge.h"
#include "kernels/avx/ComplexFftRadix.h"
#include "kernels/avx/ElementwiseKernels.h"
#include "kernels/avx/RealFftHandlerTables.h"
#include "kernels/avx/RealFftSplitSteps.h"
#include "kernels/common/RealFftCalls.h"

#include <cstdint>

namespace
{
constexpr int kLastRealCodeletOrder = 4;    // one real codelet, no split step
constexpr int kLastComplexCodeletOrder = 7; // a complex codelet of N/2 points
constexpr int kLastRadixOrder = 19;
constexpr int kLastOrder = 29;

using Tables = RealFftHandlerTablesAvx;
} // namespace

KernelStatus realFftForward_avx(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork)
{
    return runTransform(pSrc, pDst, pTables, pWork, kLastOrder, [&](float* work, int n, int m) {
        const RealFftTables& tables = *pTables;
        if (tables.iOrder <= kLastComplexCodeletOrder)
        {
            runCodelet<Tables>(realFftHandlerTables_avx.forward, tables, kLastRealCodeletOrder, tables.iScaleForward,
                               pSrc, pDst);
            if (tables.iOrder <= kLastRealCodeletOrder)
                return; // the real codelet wrote the packed spectrum
        }
        else if (tables.iOrder > kLastRadixOrder)
        {
            complexFftLargeForward_avx(&tables, pSrc, pDst, tables.iOrder - 1, work); // scales its leaves
        }
        else
        {
            complexFftRadixForward_avx(pSrc, pDst, m, tables.pRadixTwiddles, tables.pBitReversal, work);
            if (tables.iScaleForward != 0)
                multiplyConstant_avx(tables.fScale, pDst, n);
        }
        const float a = pDst[0];
        const float b = pDst[1];
        pDst[0] = b + a; // R0
        pDst[1] = a - b; // R(N/2)
        realPostProcessForward_avx(pDst, m, 1, tables.pPostTwiddles);
    });
}

KernelStatus realFftInverse_avx(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork)
{
    return runTransform(pSrc, pDst, pTables, pWork, kLastOrder, [&](float* work, int n, int m) {
        const RealFftTables& tables = *pTables;
        if (tables.iOrder <= kLastRealCodeletOrder)
        {
            runCodelet<Tables>(realFftHandlerTables_avx.inverse, tables, kLastRealCodeletOrder, tables.iScaleInverse,
                               pSrc, pDst);
            return;
        }
        const float a = pSrc[0]; // R0
        const float b = pSrc[1]; // R(N/2)
        pDst[0] = a + b;
        pDst[1] = a - b;
        realPreProcessInverse_avx(pSrc, pDst, m, -1, tables.pPreTwiddles);
        if (tables.iOrder <= kLastComplexCodeletOrder)
        {
            runCodelet<Tables>(realFftHandlerTables_avx.inverse, tables, kLastRealCodeletOrder, tables.iScaleInverse,
                               pDst, pDst);
            return;
        }
        if (tables.iOrder > kLastRadixOrder)
        {
            complexFftLargeInverse_avx(&tables, pDst, pDst, tables.iOrder - 1, work); // scales its leaves
            return;
        }
        complexFftRadixInverse_avx(pDst, pDst, m, tables.pRadixTwiddles, tables.pBitReversal, work);
        if (tables.iScaleInverse != 0)
            multiplyConstant_avx(tables.fScale, pDst, n);
    });
}
