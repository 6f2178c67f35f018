// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/RealFftTransforms.h"

#include "kernels/avx/ComplexFftRadix.h"
#include "kernels/avx/ElementwiseKernels.h"
#include "kernels/avx/FftWorkBuffers.h"
#include "kernels/avx/RealFftSplitSteps.h"

#include <cstdint>

namespace
{
constexpr int kFirstRadixOrder = 8;
constexpr int kLastRadixOrder = 19;

KernelStatus checkArguments(const float* pSrc, const float* pDst, const RealFftTables* pTables)
{
    if (pTables == nullptr)
        return kernelNullPointer;
    if (pTables->iId != realFftTablesId)
        return kernelTablesMismatch;
    if (pSrc == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (pTables->iOrder < kFirstRadixOrder || pTables->iOrder > kLastRadixOrder)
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
} // namespace

KernelStatus realFftForward_avx(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork)
{
    return transform(pSrc, pDst, pTables, pWork, [&](float* work, int n, int m) {
        complexFftRadixForward_avx(pSrc, pDst, m, pTables->pRadixTwiddles, pTables->pBitReversal, work);
        if (pTables->iScaleForward != 0)
            multiplyConstant_avx(pTables->fScale, pDst, n);
        const float a = pDst[0];
        const float b = pDst[1];
        pDst[0] = b + a; // R0
        pDst[1] = a - b; // R(N/2)
        realPostProcessForward_avx(pDst, m, 1, pTables->pPostTwiddles);
    });
}

KernelStatus realFftInverse_avx(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork)
{
    return transform(pSrc, pDst, pTables, pWork, [&](float* work, int n, int m) {
        const float a = pSrc[0]; // R0
        const float b = pSrc[1]; // R(N/2)
        pDst[0] = a + b;
        pDst[1] = a - b;
        realPreProcessInverse_avx(pSrc, pDst, m, -1, pTables->pPreTwiddles);
        complexFftRadixInverse_avx(pDst, pDst, m, pTables->pRadixTwiddles, pTables->pBitReversal, work);
        if (pTables->iScaleInverse != 0)
            multiplyConstant_avx(pTables->fScale, pDst, n);
    });
}
