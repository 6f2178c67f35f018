#pragma once

#include "dsp/fft/CorvfFFTKernel.h"
#include "kernels/sse4/Kernels.h"

// The SSE4 set's real FFT, for the real FFT objects of level 5, every order
// up to 29.
struct Sse4RealFft
{
    static constexpr auto querySizes = &realFftQuerySizes_sse4;
    static constexpr auto setup = &realFftSetup_sse4;
    static constexpr auto forward = &realFftForward_sse4;
    static constexpr auto inverse = &realFftInverse_sse4;
    static constexpr int kAlignment = 16;
};

// The real FFT object of level 5.
using CorvfFFTSSE4 = CorvfFFTKernel<Sse4RealFft, Sse4RealFft>;

extern template class CorvfFFTKernel<Sse4RealFft, Sse4RealFft>;
