/*
 * Instantiates the FFT kernel template with the AVX real FFT.
 */
#include "dsp/CorvfFFTAVX.h"

template class CorvfFFTKernel<AvxRealFft, AvxRealFft>;
