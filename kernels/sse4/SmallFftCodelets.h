#pragma once

// The SSE4 set's small-order FFT codelets, built from the source of the AVX
// set's (kernels/avx/SmallFftCodelets.h) for baseline x86-64, so that the
// SSE3 set may borrow them too. On finite inputs each gives the bits of its
// AVX twin, except the scaled complex codelets of orders 4 and 5: order 4
// multiplies the operands of its last butterflies, order 5 its outputs. The
// complex orders 4 and 5 move aligned 16-byte pieces when both pointers
// allow it. No complex order 6 exists in this set.

// Real codelets of N = 2^order samples: the forward ones write the packed
// spectrum [R0, R(N/2), R1, I1, ..., R(N/2-1), I(N/2-1)] (kernel e^-i), the
// inverse ones read it and write the unnormalised inverse (N x for the
// spectrum of x). Orders 0 and 1 serve both directions. The scaled forms
// multiply by fScale at their first stage.
void realFftOrder0Scaled_sse4(const float* pSrc, float* pDst, float fScale);
void realFftOrder1_sse4(const float* pSrc, float* pDst);
void realFftOrder1Scaled_sse4(const float* pSrc, float* pDst, float fScale);
void realFftOrder2Forward_sse4(const float* pSrc, float* pDst);
void realFftOrder2ForwardScaled_sse4(const float* pSrc, float* pDst, float fScale);
void realFftOrder2Inverse_sse4(const float* pSrc, float* pDst);
void realFftOrder2InverseScaled_sse4(const float* pSrc, float* pDst, float fScale);
void realFftOrder3Forward_sse4(const float* pSrc, float* pDst);
void realFftOrder3ForwardScaled_sse4(const float* pSrc, float* pDst, float fScale);
void realFftOrder3Inverse_sse4(const float* pSrc, float* pDst);
void realFftOrder3InverseScaled_sse4(const float* pSrc, float* pDst, float fScale);
void realFftOrder4Forward_sse4(const float* pSrc, float* pDst);
void realFftOrder4ForwardScaled_sse4(const float* pSrc, float* pDst, float fScale);
void realFftOrder4Inverse_sse4(const float* pSrc, float* pDst);
void realFftOrder4InverseScaled_sse4(const float* pSrc, float* pDst, float fScale);
void realFftOrder5Forward_sse4(const float* pSrc, float* pDst);
void realFftOrder5ForwardScaled_sse4(const float* pSrc, float* pDst, float fScale);
void realFftOrder5Inverse_sse4(const float* pSrc, float* pDst);
void realFftOrder5InverseScaled_sse4(const float* pSrc, float* pDst, float fScale);

// Complex codelets of M = 2^order interleaved values in natural order:
// forward kernel e^-i, inverse e^+i, unnormalised. Every inverse is, bit
// for bit, the forward codelet with the real and imaginary parts of its
// inputs and outputs exchanged. Orders 0 and 1 serve both directions.
void complexFftOrder0Scaled_sse4(const float* pSrc, float* pDst, float fScale);
void complexFftOrder1_sse4(const float* pSrc, float* pDst);
void complexFftOrder1Scaled_sse4(const float* pSrc, float* pDst, float fScale);
void complexFftOrder2Forward_sse4(const float* pSrc, float* pDst);
void complexFftOrder2ForwardScaled_sse4(const float* pSrc, float* pDst, float fScale);
void complexFftOrder2Inverse_sse4(const float* pSrc, float* pDst);
void complexFftOrder2InverseScaled_sse4(const float* pSrc, float* pDst, float fScale);
void complexFftOrder3Forward_sse4(const float* pSrc, float* pDst);
void complexFftOrder3ForwardScaled_sse4(const float* pSrc, float* pDst, float fScale);
void complexFftOrder3Inverse_sse4(const float* pSrc, float* pDst);
void complexFftOrder3InverseScaled_sse4(const float* pSrc, float* pDst, float fScale);
void complexFftOrder4Forward_sse4(const float* pSrc, float* pDst);
void complexFftOrder4ForwardScaled_sse4(const float* pSrc, float* pDst, float fScale);
void complexFftOrder4Inverse_sse4(const float* pSrc, float* pDst);
void complexFftOrder4InverseScaled_sse4(const float* pSrc, float* pDst, float fScale);
void complexFftOrder5Forward_sse4(const float* pSrc, float* pDst);
void complexFftOrder5ForwardScaled_sse4(const float* pSrc, float* pDst, float fScale);
void complexFftOrder5Inverse_sse4(const float* pSrc, float* pDst);
void complexFftOrder5InverseScaled_sse4(const float* pSrc, float* pDst, float fScale);
