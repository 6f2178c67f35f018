#pragma once

#include "dsp/fft/CorvfFFTKernel.h"
#include "kernels/sse3/Kernels.h"

// The SSE3 set's real FFT, SSE2 code throughout, for the real FFT objects
// of levels 4 and 3. It serves every order the factories accept (up to 29).
struct Sse3RealFft
{
    static constexpr auto querySizes = &realFftQuerySizes_sse3;
    static constexpr auto setup = &realFftSetup_sse3;
    static constexpr auto forward = &realFftForward_sse3;
    static constexpr auto inverse = &realFftInverse_sse3;
    static constexpr int kAlignment = 16;
};

// Level 3's class runs the same transforms; its own identity keeps the two
// levels' destroy functions apart.
struct Sse2RealFftIdentity
{
};

// The real FFT object of level 4.
using CorvfFFTSSE3 = CorvfFFTKernel<Sse3RealFft, Sse3RealFft>;

// The real FFT object of level 3.
using CorvfFFTSSE2 = CorvfFFTKernel<Sse3RealFft, Sse2RealFftIdentity>;

extern template class CorvfFFTKernel<Sse3RealFft, Sse3RealFft>;
extern template class CorvfFFTKernel<Sse3RealFft, Sse2RealFftIdentity>;
