#pragma once

#include <cstdint>

// The AVX set's bit-reversal permutations beside the large-order FFT's
// (kernels/avx/LargeBitReversal.h): 2^b elements of 4, 8 or 16 bytes, in
// place or from pSrc into a distinct pDst, element i ending at rev_b(i).
// The elements are moved, never computed, so every path gives the same
// bits, and they are the moves of the SSE sets' permutations. Nothing in
// the system calls them; nothing is checked.
//
// Indexed: pIndex is buildBitReversalIndex(b) (kernels/common/
// FftSharedTables.h), n = 8 (the index is not read) or from 16 on. The
// copies walk the source from the last tile up to 131072 elements of 4
// bytes or 65536 of 8 and 16 bytes, and fill the destination above that.
void bitReverseIndexedFloatInPlace_avx(float* pData, std::int64_t iLength, const std::int32_t* pIndex);
void bitReverseIndexedFloat_avx(const float* pSrc, float* pDst, std::int64_t iLength, const std::int32_t* pIndex);
// Interleaved complex floats, 8 bytes each.
void bitReverseIndexedComplexInPlace_avx(float* pData, std::int64_t iLength, const std::int32_t* pIndex);
void bitReverseIndexedComplex_avx(const float* pSrc, float* pDst, std::int64_t iLength, const std::int32_t* pIndex);
void bitReverseIndexedDoubleInPlace_avx(double* pData, std::int64_t iLength, const std::int32_t* pIndex);
void bitReverseIndexedDouble_avx(const double* pSrc, double* pDst, std::int64_t iLength, const std::int32_t* pIndex);
// Interleaved complex doubles, 16 bytes each.
void bitReverseIndexedComplexDoubleInPlace_avx(double* pData, std::int64_t iLength, const std::int32_t* pIndex);
void bitReverseIndexedComplexDouble_avx(const double* pSrc, double* pDst, std::int64_t iLength,
                                        const std::int32_t* pIndex);

// Swap list: pSwapList is buildSwapPairList(b). The in-place routines
// leave fewer than 4 elements as they are; the copies need no list below 8
// elements and copy 1 and 2 elements unchanged.
void bitReverseSwapListFloatInPlace_avx(float* pData, std::int64_t iLength, const std::int32_t* pSwapList);
void bitReverseSwapListFloat_avx(const float* pSrc, float* pDst, std::int64_t iLength, const std::int32_t* pSwapList);
// Two routines of 8-byte elements, one permutation.
void bitReverseSwapListInt64InPlace_avx(std::int64_t* pData, std::int64_t iLength, const std::int32_t* pSwapList);
void bitReverseSwapListDoubleInPlace_avx(double* pData, std::int64_t iLength, const std::int32_t* pSwapList);
// Interleaved complex floats.
void bitReverseSwapListComplex_avx(const float* pSrc, float* pDst, std::int64_t iLength, const std::int32_t* pSwapList);
void bitReverseSwapListComplexDoubleInPlace_avx(double* pData, std::int64_t iLength, const std::int32_t* pSwapList);
