#pragma once

#include "dsp/buffers/FloatArray.h"
#include "dsp/memory/AlignedObject.h"

namespace orvOnsetTracking
{
// A short FIR filter that smooths one band's spectral flux frame by frame.
class CFIRFilter : public CAlignedObject
{
public:
    // Copies iLength coefficients and starts with a zero history. Answers
    // kBeatInvalidArgument (and pFilter null) for a null kernel or a length
    // below 1; memory exhaustion raises std::bad_alloc.
    static int createInstance(CFIRFilter*& pFilter, const float* pfKernel, int iLength);

    virtual ~CFIRFilter() = default;

    // Pushes x into the history (newest first) and returns the sum over i of
    // kernel[i] x history[i].
    float process(float x);
    void reset();

private:
    explicit CFIRFilter(int iLength);

    int m_length;
    FloatArray m_kernel;
    FloatArray m_history;
};
} // namespace orvOnsetTracking
