/*
 * Runs the real FFT in portable code, with no kernel buffers and no work array. The factory calls
 * init after construction, which must come before either transform because it allocates the window
 * and builds the tables. A forward call then prepares the block inside the caller's spectrum array
 * and transforms it there.
 */
#include "dsp/fft/CorvfFFTGen.h"

#include "dsp/fft/FftFactory.h"
#include "dsp/vectorops/VectorOps.h"

#include <cstring>

int CorvfFFTGen::createInstance(CorvfFFT_If** out, int blockSize, int padFactor, int windowType)
{
    return createFftInstance<CorvfFFTGen>(out, blockSize, padFactor, windowType);
}

int CorvfFFTGen::destroyInstance(CorvfFFT_If** p)
{
    return destroyFftInstance<CorvfFFTGen>(p);
}

CorvfFFTGen::CorvfFFTGen(int blockSize, int padFactor, int windowType)
    : CorvfFFT_If(blockSize, padFactor), m_windowType(windowType)
{
}

CorvfFFTGen::~CorvfFFTGen() = default;

void CorvfFFTGen::init()
{
    m_window = vectorOps.allocFloats(m_blockSize);
    fillWindow(m_windowType);
    m_fft.init(m_fftLength);
}

void CorvfFFTGen::forward(float* spectrumOut, const float* in)
{
    // In-place calls skip the copy, since memcpy may not be given overlapping arrays.
    if (spectrumOut != in)
        std::memcpy(spectrumOut, in, static_cast<std::size_t>(m_blockSize) * sizeof(float));
    if (m_fftLength > m_blockSize)
        vectorOps.setZero(spectrumOut + m_blockSize, m_fftLength - m_blockSize);
    if (m_windowType != kWindowRectangular)
        vectorOps.multiply(spectrumOut, m_window, m_blockSize);
    // In place is possible because the transform reads its whole input into its own rows before it
    // writes any output.
    m_fft.forward(spectrumOut, spectrumOut);
}

void CorvfFFTGen::inverse(float* out, const float* spectrum)
{
    m_fft.inverse(out, m_blockSize, spectrum);
}

// The portable class has no kernel state to prepare or release.
int CorvfFFTGen::prepareKernel()
{
    return 0;
}

void CorvfFFTGen::releaseKernel() {}
