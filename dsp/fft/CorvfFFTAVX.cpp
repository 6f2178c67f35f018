/*
 * Instantiates the level 6 real FFT class here once, matching its header's extern template
 * declaration.
 */
#include "dsp/fft/CorvfFFTAVX.h"

template class CorvfFFTKernel<AvxRealFft, AvxRealFft>;
