#pragma once

// The split steps between the complex FFT of M = N/2 points, taken over the
// N real samples read as M interleaved complex values z_j = x_2j + i x_2j+1,
// and the packed real spectrum [R0, R(N/2), R1, I1, ..., R(M-1), I(M-1)].
// Both walk the pairs of slots (k, M - k), k = 1..M/2, from both ends
// towards the middle, 8 front and 8 back values per step (M >= 16), reading
// both before writing either; slot M/2 takes the back formula's value.
// Complex slot 0 is never touched: the callers set it. From M = 2^18 the
// tables are the two-level ones (fine and coarse pairs multiplied per
// value), and the forward step applies its factor 1/2 to the data. Loads and
// stores are unaligned; nothing is checked.

// In place: Z_k into X_k = (Z_k + conj Z_(M-k))/2 - i W^k (Z_k - conj
// Z_(M-k))/2, W = e^(-2 pi i / N). pTwiddles: the record's pPostTwiddles.
// direction (1) is not read.
void realPostProcessForward_avx(float* pSrcDst, int iNumComplex, int direction, const float* pTwiddles);

// From the packed spectrum in pSrc, slots 1..M-1 of pDst become 2 Z_k =
// (X_k + conj X_(M-k)) + i W^-k (X_k - conj X_(M-k)). pSrc is written only
// when it is pDst (in place is allowed). pTwiddles: the record's
// pPreTwiddles. direction (-1) is not read.
void realPreProcessInverse_avx(const float* pSrc, float* pDst, int iNumComplex, int direction, const float* pTwiddles);
