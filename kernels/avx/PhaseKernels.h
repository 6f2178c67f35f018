#pragma once

#include "kernels/common/KernelStatus.h"

// Phases of complex values, atan2(im, re) in radians in [-pi, pi], from a
// rational approximation of atan on [0, 1] evaluated with reciprocal
// estimates: within about 6e-7 rad of the exact angle.

// pDst[k] = atan2(pSrcComplex[2k+1], pSrcComplex[2k]) for iNumComplex pairs.
// Either pointer null: kernelNullPointer (even with a bad count);
// iNumComplex < 1: kernelBadLength; else kernelOk.
KernelStatus computePhase_avx(const float* pSrcComplex, float* pDst, int iNumComplex);

// The kernel behind computePhase_avx. Values go in groups of four from the
// first (the last 1 to 3 padded with the pair (1, 1)); a group whose real
// parts include one of magnitude 1e36 or more, a NaN or a subnormal divides
// |y| by |x| exactly, every other group multiplies |y| by the refined
// reciprocal estimate of |x|. A real part of either sign's zero, an
// infinite or NaN part takes the fixed value of its case:
//   x NaN: x with its sign bit cleared;  y NaN: y with its sign bit cleared;
//   x +-0: +0 for y +-0, else pi/2;
//   x -inf: 3pi/4 for y +-inf, else pi;  x +inf: pi/4 for y +-inf, else +0;
//   x finite, y +-inf: pi/2;
// each but the +0s carrying the sign bit of y. The invalid and underflow
// flags of MXCSR are clear on return; the other flags are as the
// computation left them, the control bits untouched. pDst may start at pSrc's first float (in
// place); no other overlap is allowed. Tests nothing.
void phaseComplexFloat_avx(const float* pSrc, float* pDst, int iCount);

// The same for real and imaginary parts in two arrays: pDst[k] =
// atan2(pIm[k], pRe[k]), bit for bit as phaseComplexFloat_avx. pDst overlaps
// neither source. Tests nothing.
void phaseSplitFloat_avx(const float* pRe, const float* pIm, float* pDst, int iCount);
