#pragma once

#include "dsp/fft/CorvfFFTKernel.h"
#include "kernels/avx/Kernels.h"

// The AVX set's real FFT, for the real FFT objects of level 6.
struct AvxRealFft
{
    static constexpr auto querySizes = &realFftQuerySizes_avx;
    static constexpr auto setup = &realFftSetup_avx;
    static constexpr auto forward = &realFftForward_avx;
    static constexpr auto inverse = &realFftInverse_avx;
    static constexpr int kAlignment = 32;
};

// The real FFT object of level 6.
using CorvfFFTAVX = CorvfFFTKernel<AvxRealFft, AvxRealFft>;

extern template class CorvfFFTKernel<AvxRealFft, AvxRealFft>;
