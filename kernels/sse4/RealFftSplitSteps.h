#pragma once

// The SSE4 set's split steps between the complex FFT of M = N/2 points and
// the packed real spectrum: the formulas and arguments of the AVX set's
// (kernels/avx/RealFftSplitSteps.h), from the same shared body, with 4 front
// and 4 back values per step (M >= 8) and the two-level tables from M = 2^20
// (real order 21). Loads and stores are unaligned, so every alignment gives
// the same bits; nothing is checked.

void realPostProcessForward_sse4(float* pSrcDst, int iNumComplex, int direction, const float* pTwiddles);

void realPreProcessInverse_sse4(const float* pSrc, float* pDst, int iNumComplex, int direction, const float* pTwiddles);
