#pragma once

#include "kernels/common/KernelStatus.h"

// Dot products and complex products. Every product is rounded before it is
// added (no fused multiply-add).

// *pResult = dotProductFloat_avx of the two arrays. Any pointer null:
// kernelNullPointer; iLength <= 0: kernelBadLength.
KernelStatus dotProduct_avx(const float* pSrc1, const float* pSrc2, int iLength, float* pResult);

// Two packed real spectra multiplied into pSrcDst, iLength floats: element
// 0 as a real value; for an even count element 1 too (the Nyquist term) and
// the complex pairs from element 2, for an odd count the pairs from element
// 1, through multiplyInPlaceComplexFloat_avx. Any pointer null:
// kernelNullPointer; iLength <= 0: kernelBadLength.
KernelStatus multiplySpectrum_avx(const float* pSrc, float* pSrcDst, int iLength);

// The sum of pSrc1[i] * pSrc2[i] in float, its grouping chosen by the
// arrays' alignment:
// - up to 15 elements: even positions into partial l0, odd ones into l1, a
//   last odd product into l1; the result l1 + l0;
// - otherwise four accumulators of four lanes (acc0..acc3) and the final
//   (acc0 + acc1) + (acc2 + acc3) lane by lane, then
//   (lane 1 + lane 3) + (lane 0 + lane 2). Both arrays on a 16-byte
//   boundary: 16 elements a step, element 16k + 4j + l into acc j, lane l;
//   the last 0 to 15 by pairs into lanes 0 and 1 of acc0 and a last single
//   into its lane 0. Either off the 4-byte grid: every element by those
//   pairs. The same offset within 16 bytes: single products into lane 0 of
//   acc0 until both are aligned, then as aligned. Different offsets: single
//   products until the second array is aligned (or none when the first one
//   is, the two then swapping roles), one unaligned product of four into
//   acc0, then 12 a step into acc0..acc2 while the aligned loads of the
//   other array, realigned by a byte shift of 4, 8 or 12, stay within it
//   (16 - shift / 4 elements left), then the pairs and the single.
// Tests nothing: iCount >= 1.
void dotProductFloat_avx(const float* pSrc1, const float* pSrc2, int iCount, float* pResult);

// pSrcDst[k] = pSrc[k] * pSrcDst[k] for pairs (re, im): with a the source
// pair and b the destination's, (ar * br - ai * bi, ai * br + ar * bi).
// Four pairs a step, the last 1 to 3 singly with the same products in the
// same order. A count of 0 does nothing.
void multiplyInPlaceComplexFloat_avx(const float* pSrc, float* pSrcDst, unsigned iCount);

// pDst[k] = pSrc1[k] * pSrc2[k], a the first factor and b the second, as
// above; pDst may be either source.
void multiplyComplexFloat_avx(const float* pSrc1, const float* pSrc2, float* pDst, unsigned iCount);
