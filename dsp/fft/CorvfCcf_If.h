#pragma once

#include "dsp/memory/AlignedObject.h"
#include "dsp/memory/Destroyable.h"

class CorvfFFT_If;

// The cross-correlation object for signals of a given length: a real FFT of
// the smallest power of two not below twice the length, and two work arrays
// of that size. Its only operation is its destructor.
class CorvfCcf_If : public CDestroyable, public CAlignedObject
{
public:
    static int createInstance(CorvfCcf_If** out, int length, int value);
    ~CorvfCcf_If() override;

private:
    explicit CorvfCcf_If(int value);

    int m_fftLength = 0;
    float* m_buffers[2] = {nullptr, nullptr};
    CorvfFFT_If* m_fft = nullptr;
    int m_value;
};
