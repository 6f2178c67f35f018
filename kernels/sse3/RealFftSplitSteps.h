#pragma once

// The SSE3 set's split steps between the complex FFT of M = iLength points
// (M >= 16) and the packed real spectrum, for k = 1..M/2 with the partner
// M - k (M/2 is its own and computed twice with the same result). The
// tables are the record's (kernels/sse3/RealFftSetup.h): one-level up to
// M = 2^17, two-level from 2^18, where the twiddle is the coarse pair of the
// run of 1024 angles times the fine pair. Four angles and their partners a
// step, in the tables' lane order k+1, k, k+3, k+2. SSE2 only: level 3
// runs them. Every alignment gives the same bits; nothing is checked.

// In place, pairs 1..M-1 of a complex FFT's result Z to the packed pairs X
// of the real spectrum: X[k] = (Z[k] + conj Z[M-k]) / 2 -
// i e^(-2 pi i k / N) (Z[k] - conj Z[M-k]) / 2.
void realPostProcessForward_sse3(float* pData, int iLength, const float* pPostTwiddles);

// Pairs 1..M-1 of a packed spectrum X at pSrc to the input of the inverse
// complex FFT at pDst (pSrc may be pDst): Z[k] = X[k] + conj X[M-k] +
// i e^(2 pi i k / N) (X[k] - conj X[M-k]), twice the spectrum of the
// samples read as complex values.
void realPreProcessInverse_sse3(const float* pSrc, float* pDst, int iLength, const float* pPreTwiddles);
