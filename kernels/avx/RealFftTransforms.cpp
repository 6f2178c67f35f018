// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/RealFftTransforms.h"

#include "kernels/avx/ComplexFftLarge.h"
#include "kernels/avx/ComplexFftRadix.h"
#include "kernels/avx/ElementwiseKernels.h"
#include "kernels/avx/RealFftHandlerTables.h"
#include "kernels/avx/RealFftSplitSteps.h"
#include "kernels/common/FftWorkBuffers.h"

#include <cstdint>

namespace
{
constexpr int kLastRealCodeletOrder = 4;    // one real codelet, no split step
constexpr int kLastComplexCodeletOrder = 7; // a complex codelet of N/2 points
constexpr int kLastRadixOrder = 19;
constexpr int kLastOrder = 29;

using Tables = RealFftHandlerTablesAvx;

KernelStatus checkArguments(const float* pSrc, const float* pDst, const RealFftTables* pTables)
{
    if (pTables == nullptr)
        return kernelNullPointer;
    if (pTables->iId != realFftTablesId)
        return kernelTablesMismatch;
    if (pSrc == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (pTables->iOrder < 0 || pTables->iOrder > kLastOrder)
        return kernelBadFftOrder;
    return kernelOk;
}

// The work buffer of one call: the caller's from its first 32-byte boundary,
// or one acquired for the call and released by the destructor.
class WorkBuffer
{
public:
    WorkBuffer(const RealFftTables& tables, std::uint8_t* pWork)
    {
        if (tables.iWorkBytes <= 0)
            return;
        if (pWork != nullptr)
        {
            const auto misalignment = reinterpret_cast<std::uintptr_t>(pWork) & 31;
            m_work = reinterpret_cast<float*>(pWork + ((32 - misalignment) & 31));
            return;
        }
        m_acquired = acquireKernelBuffer(tables.iWorkBytes);
        m_work = static_cast<float*>(m_acquired);
        m_failed = m_acquired == nullptr;
    }

    ~WorkBuffer() { releaseKernelBuffer(m_acquired); }

    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    bool failed() const { return m_failed; }
    float* get() const { return m_work; }

private:
    void* m_acquired = nullptr;
    float* m_work = nullptr;
    bool m_failed = false;
};

// The checks and the work buffer around a transform's steps, which body
// runs with the work area, N and M.
template <typename Body>
KernelStatus transform(const float* pSrc, const float* pDst, const RealFftTables* pTables, std::uint8_t* pWork,
                       const Body& body)
{
    if (const KernelStatus status = checkArguments(pSrc, pDst, pTables); status != kernelOk)
        return status;
    const WorkBuffer work(*pTables, pWork);
    if (work.failed())
        return kernelOutOfMemory;
    const int n = 1 << pTables->iOrder;
    body(work.get(), n, n / 2);
    return kernelOk;
}

// The real codelet of orders 0-4, or the complex codelet of N/2 points of
// orders 5-7, from one direction's array of the handler tables.
void runCodelet(const smallFftHandler* entries, const RealFftTables& tables, int scaleFlag, const float* pSrc,
                float* pDst)
{
    const int order = tables.iOrder;
    const int index = order <= kLastRealCodeletOrder ? order : order - 1 + Tables::kComplexUnscaled;
    const int scaledIndex =
        order <= kLastRealCodeletOrder ? order + Tables::kRealScaled : order - 1 + Tables::kComplexScaled;
    if (scaleFlag != 0)
        entries[scaledIndex].scaled(pSrc, pDst, tables.fScale);
    else
        entries[index].unscaled(pSrc, pDst);
}
} // namespace

KernelStatus realFftForward_avx(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork)
{
    return transform(pSrc, pDst, pTables, pWork, [&](float* work, int n, int m) {
        const RealFftTables& tables = *pTables;
        if (tables.iOrder <= kLastComplexCodeletOrder)
        {
            runCodelet(realFftHandlerTables_avx.forward, tables, tables.iScaleForward, pSrc, pDst);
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
    return transform(pSrc, pDst, pTables, pWork, [&](float* work, int n, int m) {
        const RealFftTables& tables = *pTables;
        if (tables.iOrder <= kLastRealCodeletOrder)
        {
            runCodelet(realFftHandlerTables_avx.inverse, tables, tables.iScaleInverse, pSrc, pDst);
            return;
        }
        const float a = pSrc[0]; // R0
        const float b = pSrc[1]; // R(N/2)
        pDst[0] = a + b;
        pDst[1] = a - b;
        realPreProcessInverse_avx(pSrc, pDst, m, -1, tables.pPreTwiddles);
        if (tables.iOrder <= kLastComplexCodeletOrder)
        {
            runCodelet(realFftHandlerTables_avx.inverse, tables, tables.iScaleInverse, pDst, pDst);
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
