#pragma once

#include <cstdint>

// The SSE3 set's radix complex FFTs of the real FFT's medium orders: the
// unscaled DFT of M interleaved complex values by decimation in time, a
// first radix-4 stage without twiddles, then the radix-8 and radix-4 stages
// of radixStageRadix_sse3 (kernels/sse3/RadixTwiddles.h), each over the
// whole array, every stage but the last on blocks of four values (their
// four real parts, then their four imaginary parts). pTwiddles is the
// record's pRadixTwiddles built for the same M; the radix-8 butterflies
// turn by sqrt(1/2) as the float 0x3F3504F4. SSE2 only: level 3 runs them.
// Nothing is checked.

// Natural order in and out, M = iLength from 64 to 32768, the bit reversal
// folded into the first stage through pIndex (the record's pBitReversal).
// The stages run in pDst when it differs from pSrc and is 16-byte aligned
// (pWork is then not touched), else in pWork (8 M bytes, 16-byte aligned),
// and only the last writes pDst. pSrc may be pDst; any alignment of either.
// pDst[k] = sum_t pSrc[t] e^(-2 pi i t k / M), and e^(+...) for the inverse.
void complexFftRadixForward_sse3(const float* pSrc, float* pDst, std::int64_t iLength, const float* pTwiddles,
                                 const std::int32_t* pIndex, float* pWork);
void complexFftRadixInverse_sse3(const float* pSrc, float* pDst, std::int64_t iLength, const float* pTwiddles,
                                 const std::int32_t* pIndex, float* pWork);

// The same DFT in place of input already in bit-reversed order, M = iLength
// from 8192 to 65536: the stages run in pData when it is 16-byte aligned,
// else in pWork. The result is left interleaved when iInterleaveOut is 1,
// else in blocks of four values (real parts, then imaginary parts).
void complexFftRadixForwardPermuted_sse3(float* pData, std::int64_t iLength, const float* pTwiddles, float* pWork,
                                         int iInterleaveOut);
void complexFftRadixInversePermuted_sse3(float* pData, std::int64_t iLength, const float* pTwiddles, float* pWork,
                                         int iInterleaveOut);
