#pragma once

#include <cstdint>

// A complex FFT of 8c points in two halves and a join: two calls of a
// stride-8 sub-transform kernel (the source advanced by four points for the
// second, the destination by 4c points) leave the eight c-point transforms
// Y_0..Y_7 of the stride-8 subsequences y_r[j] = x[8j + r] one after another,
// and one call of a radix-8 combining kernel with iSubLength = iCount = c and
// the last section of the 8c-point radix twiddle table turns them into
// X = DFT_8c(x) in natural order. Both use the radix FFT's passes, butterflies
// and constants (ComplexFftRadix.h), in its operation order. Unscaled; the
// inverse kernels read the same tables with the conjugate twiddles and +i for
// -i. Nothing is checked or allocated.

// The four transforms Y_r[k] = sum_j x[8j + r] e^(-2 pi i j k / c), r = 0..3,
// of the 8c interleaved points at pSrc (c = iSubLength, a power of two from 64
// to 131072): only the points 8j + r with r = 0..3 are read. Y_r goes to
// points r c .. r c + c - 1 of pDst (32 c bytes) in 4-blocks (4 real parts,
// then 4 imaginary parts), natural order. pTwiddles and pBitReversal are the
// radix twiddle table and bit-reversal index built for c points. The work
// area is pDst when it differs from pSrc and is 16-byte aligned (pWork is
// then not touched), otherwise pWork (32 c bytes at a 16-byte boundary); pSrc
// may be pDst and any alignment, pDst any alignment.
void complexFftStride8SubForward_sse4(const float* pSrc, float* pDst, std::int64_t iSubLength, const float* pTwiddles,
                                      const std::int32_t* pBitReversal, float* pWork);

// The same with e^(+2 pi i j k / c).
void complexFftStride8SubInverse_sse4(const float* pSrc, float* pDst, std::int64_t iSubLength, const float* pTwiddles,
                                      const std::int32_t* pBitReversal, float* pWork);

// As complexFftStride8SubForward_sse4 with x in two arrays of 8c floats (real
// parts, imaginary parts) at any alignment; pDst, 16-byte aligned, is the work
// area.
void complexFftStride8SubForwardSplit_sse4(const float* pSrcRe, const float* pSrcIm, float* pDst,
                                           std::int64_t iSubLength, const float* pTwiddles,
                                           const std::int32_t* pBitReversal);

// The same with e^(+2 pi i j k / c).
void complexFftStride8SubInverseSplit_sse4(const float* pSrcRe, const float* pSrcIm, float* pDst,
                                           std::int64_t iSubLength, const float* pTwiddles,
                                           const std::int32_t* pBitReversal);

// The last radix-8 pass on its own: pSrc (16-byte aligned) holds eight
// transforms Y_0..Y_7 of a = iSubLength points each, one after another, in
// 4-blocks; for j = 0..iCount-1 and q = 0..7
//   X[j + q a] = sum_s e^(-2 pi i s q / 8) w^(s j) Y_s[j],  w = e^(-2 pi i / (8a)),
// written to pDst as interleaved pairs at any alignment; the other points of
// pDst are not written. a and iCount are multiples of 4, iCount <= a.
// pTwiddles (16-byte aligned): per group of four j, for s = 1..7, the four
// cos(2 pi s j / (8a)) then the four -sin(2 pi s j / (8a)), 224 bytes a group:
// the last section of the radix twiddle table of 8a points (8a >= 128, or 32).
//
// pSrc is not const: with pDst off the 16-byte grid it is the pass's scratch,
// and the four real parts of Y_0 in every group the call processes are
// overwritten (by the real parts of X at the group's four j). With a 16-byte
// aligned pDst, pSrc is left as it was.
void complexFftRadix8CombineForward_sse4(float* pSrc, float* pDst, std::int64_t iSubLength, std::int64_t iCount,
                                         const float* pTwiddles);

// The same with +i in both exponentials.
void complexFftRadix8CombineInverse_sse4(float* pSrc, float* pDst, std::int64_t iSubLength, std::int64_t iCount,
                                         const float* pTwiddles);

// As complexFftRadix8CombineForward_sse4 with X written to two arrays of 8a
// floats (real parts, imaginary parts) at any alignment; pSrc is never
// written.
void complexFftRadix8CombineForwardSplit_sse4(const float* pSrc, float* pDstRe, float* pDstIm, std::int64_t iSubLength,
                                              std::int32_t iCount, const float* pTwiddles);

// The same with +i in both exponentials.
void complexFftRadix8CombineInverseSplit_sse4(const float* pSrc, float* pDstRe, float* pDstIm, std::int64_t iSubLength,
                                              std::int32_t iCount, const float* pTwiddles);
