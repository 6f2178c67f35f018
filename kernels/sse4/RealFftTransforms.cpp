// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/sse4/RealFftTransforms.h"

#include "kernels/common/RealFftCalls.h"
#include "kernels/sse4/ComplexFftRadix.h"
#include "kernels/sse4/Kernels.h"

#include <cstdint>

namespace
{
constexpr int kLastRealCodeletOrder = 4;    // one real codelet, no split step
constexpr int kLastComplexCodeletOrder = 6; // a complex codelet of N/2 points
constexpr int kLastOrder = 18;              // the radix FFT's last

using Tables = RealFftHandlerTablesSse4;
} // namespace

KernelStatus realFftForward_sse4(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork)
{
    return runTransform(pSrc, pDst, pTables, pWork, kLastOrder, [&](float* work, int n, int m) {
        const RealFftTables& tables = *pTables;
        if (tables.iOrder <= kLastComplexCodeletOrder)
        {
            runCodelet<Tables>(realFftHandlerTables_sse4.forward, tables, kLastRealCodeletOrder, tables.iScaleForward,
                               pSrc, pDst);
            if (tables.iOrder <= kLastRealCodeletOrder)
                return; // the real codelet wrote the packed spectrum
        }
        else
        {
            complexFftRadixForward_sse4(pSrc, pDst, m, tables.pRadixTwiddles, tables.pBitReversal, work);
            if (tables.iScaleForward != 0)
                multiplyConstant_sse4(tables.fScale, pDst, n);
        }
        const float a = pDst[0];
        const float b = pDst[1];
        pDst[0] = b + a; // R0
        pDst[1] = a - b; // R(N/2)
        realPostProcessForward_sse4(pDst, m, 1, tables.pPostTwiddles);
    });
}

KernelStatus realFftInverse_sse4(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork)
{
    return runTransform(pSrc, pDst, pTables, pWork, kLastOrder, [&](float* work, int n, int m) {
        const RealFftTables& tables = *pTables;
        if (tables.iOrder <= kLastRealCodeletOrder)
        {
            runCodelet<Tables>(realFftHandlerTables_sse4.inverse, tables, kLastRealCodeletOrder, tables.iScaleInverse,
                               pSrc, pDst);
            return;
        }
        const float a = pSrc[0]; // R0
        const float b = pSrc[1]; // R(N/2)
        pDst[0] = a + b;
        pDst[1] = a - b;
        realPreProcessInverse_sse4(pSrc, pDst, m, -1, tables.pPreTwiddles);
        if (tables.iOrder <= kLastComplexCodeletOrder)
        {
            runCodelet<Tables>(realFftHandlerTables_sse4.inverse, tables, kLastRealCodeletOrder, tables.iScaleInverse,
                               pDst, pDst);
            return;
        }
        complexFftRadixInverse_sse4(pDst, pDst, m, tables.pRadixTwiddles, tables.pBitReversal, work);
        if (tables.iScaleInverse != 0)
            multiplyConstant_sse4(tables.fScale, pDst, n);
    });
}
