/*
 * Routes creation and release through the vectorOps slots, so callers never name a level's FFT
 * class.
 */
#include "dsp/fft/FftPtr.h"

#include "dsp/vectorops/VectorOps.h"

int destroyTableFft(CorvfFFT_If** p)
{
    return vectorOps.destroyFft(p);
}

int createTableFft(FftPtr& fft, int blockSize, int padFactor, int windowType)
{
    CorvfFFT_If* raw = nullptr;
    const int status = vectorOps.createFft(&raw, blockSize, padFactor, windowType);
    fft.reset(raw);
    return status;
}
