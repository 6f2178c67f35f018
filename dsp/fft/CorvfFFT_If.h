#pragma once

#include "dsp/memory/AlignedObject.h"

// The real FFT object: made once for a block size, a padding factor and a
// window type through the table's createFft, released through destroyFft.
// forward windows and zero-pads a block to N = blockSize x padFactor samples
// and yields a packed spectrum [R0, R(N/2), R1, I1, ...] with the kernel
// e^(-i); inverse gives back N times the first blockSize samples.
class CorvfFFT_If : public CAlignedObject
{
public:
    enum WindowType
    {
        kWindowRectangular = 0,
        kWindowSine = 1,
        kWindowHann = 2,
        kWindowHamming = 3,
        kWindowBlackman = 4,
        kWindowTriangular = 5,
        kWindowSquaredTriangular = 6,
        kWindowUser = 7,
    };

    CorvfFFT_If(const CorvfFFT_If&) = delete;
    CorvfFFT_If& operator=(const CorvfFFT_If&) = delete;

    // in and spectrumOut may be the same array of N floats.
    virtual void forward(float* spectrumOut, const float* in) = 0;
    // spectrum (N floats) is left unchanged; out receives blockSize samples.
    virtual void inverse(float* out, const float* spectrum) = 0;
    virtual int prepareKernel() = 0;
    virtual void releaseKernel() = 0;
    virtual void init() = 0;
    virtual ~CorvfFFT_If();

    void fillWindow(int windowType);
    // The ceiling of log2 n for n >= 1.
    static int getLog2Size(int n);
    // Returns blockSize; copies the window into dst when dst is not null.
    int getWindow(float* dst) const;
    // Copies blockSize values into the window, or zero-fills it for null. The
    // window type is unchanged, so a rectangular object still ignores it.
    void setWindow(const float* src);

protected:
    CorvfFFT_If(int blockSize, int padFactor);

    int m_fftLength;
    int m_blockSize;
    float* m_window = nullptr;
    int m_status = 0;
};
