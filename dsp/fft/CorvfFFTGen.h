/*
 * Declares the real FFT class that needs no kernel set: the inherited window is applied in
 * forward, and a CGenericRealFft member does the transforms with tables it owns and frees itself.
 */
#pragma once

#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/fft/GenericRealFft.h"

// The portable real FFT object, used where no kernel set serves the processor.
class CorvfFFTGen final : public CorvfFFT_If
{
public:
    static int createInstance(CorvfFFT_If** out, int blockSize, int padFactor, int windowType);
    static int destroyInstance(CorvfFFT_If** p);

    void forward(float* spectrumOut, const float* in) override;
    void inverse(float* out, const float* spectrum) override;
    int prepareKernel() override;
    void releaseKernel() override;
    void init() override;
    ~CorvfFFTGen() override;

private:
    // Friendship opens the private constructor and also the protected m_status, which the factory
    // reads after init.
    template <typename Fft>
    friend int createFftInstance(CorvfFFT_If** out, int blockSize, int padFactor, int windowType);

    CorvfFFTGen(int blockSize, int padFactor, int windowType);

    int m_windowType;
    CGenericRealFft m_fft;
};
