#pragma once

// What the real-FFT transforms of every set do around their steps: the
// argument checks, the work buffer of one call and the choice of a codelet
// from the handler tables. Functions of internal linkage only
// (kernels/CMakeLists.txt), so that each set's ISA object keeps its copy.

#include "kernels/common/FftWorkBuffers.h"
#include "kernels/common/KernelStatus.h"
#include "kernels/common/RealFftTables.h"
#include "kernels/common/SmallFftShared.h"

#include <cstdint>

namespace
{
// Checks in this order: pTables null kernelNullPointer, its iId not
// realFftTablesId kernelTablesMismatch, pSrc null then pDst null
// kernelNullPointer, an order above lastOrder (or negative)
// kernelBadFftOrder.
inline KernelStatus checkTransformArguments(const float* pSrc, const float* pDst, const RealFftTables* pTables,
                                            int lastOrder)
{
    if (pTables == nullptr)
        return kernelNullPointer;
    if (pTables->iId != realFftTablesId)
        return kernelTablesMismatch;
    if (pSrc == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (pTables->iOrder < 0 || pTables->iOrder > lastOrder)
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
KernelStatus runTransform(const float* pSrc, const float* pDst, const RealFftTables* pTables, std::uint8_t* pWork,
                          int lastOrder, const Body& body)
{
    if (const KernelStatus status = checkTransformArguments(pSrc, pDst, pTables, lastOrder); status != kernelOk)
        return status;
    const WorkBuffer work(*pTables, pWork);
    if (work.failed())
        return kernelOutOfMemory;
    const int n = 1 << pTables->iOrder;
    body(work.get(), n, n / 2);
    return kernelOk;
}

// The real codelet of orders 0 to lastRealOrder, or above them the complex
// codelet of N/2 points, from one direction's array of handler tables of
// type Tables; scaled by the record's fScale when scaleFlag is set.
template <typename Tables>
void runCodelet(const smallFftHandler* entries, const RealFftTables& tables, int lastRealOrder, int scaleFlag,
                const float* pSrc, float* pDst)
{
    const int order = tables.iOrder;
    const int index = order <= lastRealOrder ? order : order - 1 + Tables::kComplexUnscaled;
    const int scaledIndex = order <= lastRealOrder ? order + Tables::kRealScaled : order - 1 + Tables::kComplexScaled;
    if (scaleFlag != 0)
        entries[scaledIndex].scaled(pSrc, pDst, tables.fScale);
    else
        entries[index].unscaled(pSrc, pDst);
}
} // namespace
