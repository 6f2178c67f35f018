/*
 * Instantiates the level 5 real FFT class here once for all its users.
 */
#include "dsp/fft/CorvfFFTSSE4.h"

template class CorvfFFTKernel<Sse4RealFft, Sse4RealFft>;
