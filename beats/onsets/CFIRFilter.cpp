/*
 * Runs a stream through a fixed kernel, one value per call. Filters come only from createInstance,
 * which checks the arguments before the private constructor allocates; reset clears the history
 * and keeps the kernel.
 */
#include "beats/onsets/CFIRFilter.h"

#include "beats/base/StatusCodes.h"
#include "dsp/vectorops/VectorOps.h"

#include <cstring>

namespace orvOnsetTracking
{
CFIRFilter::CFIRFilter(int iLength) : m_length(iLength)
{
    m_kernel.allocate(iLength);
    m_history.allocate(iLength);
}

int CFIRFilter::createInstance(CFIRFilter*& pFilter, const float* pfKernel, int iLength)
{
    pFilter = nullptr;
    if (pfKernel == nullptr || iLength < 1)
        return kBeatInvalidArgument;
    pFilter = new CFIRFilter(iLength);
    std::memcpy(pFilter->m_kernel.data, pfKernel, static_cast<std::size_t>(iLength) * sizeof(float));
    return kBeatSuccess;
}

float CFIRFilter::process(float x)
{
    // The ranges overlap, hence memmove. Kernel {0.5, 0.25} fed 4 then 8 answers 2 then 5.
    std::memmove(m_history.data + 1, m_history.data, static_cast<std::size_t>(m_length - 1) * sizeof(float));
    m_history[0] = x;
    float sum = 0.0f;
    for (int i = 0; i < m_length; ++i)
        sum += m_kernel[i] * m_history[i];
    return sum;
}

void CFIRFilter::reset()
{
    vectorOps.setZero(m_history.data, m_length);
}
} // namespace orvOnsetTracking
