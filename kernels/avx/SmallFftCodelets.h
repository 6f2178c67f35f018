#pragma once

// The AVX set's small-order FFT codelets: straight-line transforms of 2 to
// 32 real samples and of 2 to 64 complex values, reached through the set's
// handler tables (RealFftHandlerTables.h). Their source is shared with the
// SSE4 set's twins (kernels/sse4/SmallFftCodelets.h), which give the same
// bits on finite inputs except where the scaled complex orders 4 and 5 apply
// their factor: here the scaled complex order 4 multiplies its outputs and
// orders 5 and 6 their inputs.
//
// pDst may be pSrc (in place, with the same bits); otherwise pSrc is never
// written. No alignment is required; complex orders 4 to 6 move whole
// 32-byte pieces when both pointers allow it. The order-0 codelets are
// shared by every set (SmallFftShared.h).

// Real codelets of N = 2^order samples: the forward ones write the packed
// spectrum [R0, R(N/2), R1, I1, ..., R(N/2-1), I(N/2-1)] (kernel e^-i), the
// inverse ones read it and write the unnormalised inverse (N x for the
// spectrum of x). Orders 0 and 1 serve both directions. The scaled forms
// multiply by fScale at their first stage.
void realFftOrder0Scaled_avx(const float* pSrc, float* pDst, float fScale);
void realFftOrder1_avx(const float* pSrc, float* pDst);
void realFftOrder1Scaled_avx(const float* pSrc, float* pDst, float fScale);
void realFftOrder2Forward_avx(const float* pSrc, float* pDst);
void realFftOrder2ForwardScaled_avx(const float* pSrc, float* pDst, float fScale);
void realFftOrder2Inverse_avx(const float* pSrc, float* pDst);
void realFftOrder2InverseScaled_avx(const float* pSrc, float* pDst, float fScale);
void realFftOrder3Forward_avx(const float* pSrc, float* pDst);
void realFftOrder3ForwardScaled_avx(const float* pSrc, float* pDst, float fScale);
void realFftOrder3Inverse_avx(const float* pSrc, float* pDst);
void realFftOrder3InverseScaled_avx(const float* pSrc, float* pDst, float fScale);
void realFftOrder4Forward_avx(const float* pSrc, float* pDst);
void realFftOrder4ForwardScaled_avx(const float* pSrc, float* pDst, float fScale);
void realFftOrder4Inverse_avx(const float* pSrc, float* pDst);
void realFftOrder4InverseScaled_avx(const float* pSrc, float* pDst, float fScale);
void realFftOrder5Forward_avx(const float* pSrc, float* pDst);
void realFftOrder5ForwardScaled_avx(const float* pSrc, float* pDst, float fScale);
void realFftOrder5Inverse_avx(const float* pSrc, float* pDst);
void realFftOrder5InverseScaled_avx(const float* pSrc, float* pDst, float fScale);

// Complex codelets of M = 2^order interleaved values in natural order:
// forward kernel e^-i, inverse e^+i, unnormalised. Every inverse is, bit
// for bit, the forward codelet with the real and imaginary parts of its
// inputs and outputs exchanged. Orders 0 and 1 serve both directions.
void complexFftOrder0Scaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder1_avx(const float* pSrc, float* pDst);
void complexFftOrder1Scaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder2Forward_avx(const float* pSrc, float* pDst);
void complexFftOrder2ForwardScaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder2Inverse_avx(const float* pSrc, float* pDst);
void complexFftOrder2InverseScaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder3Forward_avx(const float* pSrc, float* pDst);
void complexFftOrder3ForwardScaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder3Inverse_avx(const float* pSrc, float* pDst);
void complexFftOrder3InverseScaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder4Forward_avx(const float* pSrc, float* pDst);
void complexFftOrder4ForwardScaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder4Inverse_avx(const float* pSrc, float* pDst);
void complexFftOrder4InverseScaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder5Forward_avx(const float* pSrc, float* pDst);
void complexFftOrder5ForwardScaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder5Inverse_avx(const float* pSrc, float* pDst);
void complexFftOrder5InverseScaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder6Forward_avx(const float* pSrc, float* pDst);
void complexFftOrder6ForwardScaled_avx(const float* pSrc, float* pDst, float fScale);
void complexFftOrder6Inverse_avx(const float* pSrc, float* pDst);
void complexFftOrder6InverseScaled_avx(const float* pSrc, float* pDst, float fScale);
