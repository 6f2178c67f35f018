/*
 * Instantiates the level 4 and level 3 classes, which share transforms but stay distinct types.
 */
#include "dsp/fft/CorvfFFTSSE3.h"

template class CorvfFFTKernel<Sse3RealFft, Sse3RealFft>;
template class CorvfFFTKernel<Sse3RealFft, Sse2RealFftIdentity>;
