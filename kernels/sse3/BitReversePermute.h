#pragma once

#include <cstdint>

// The SSE3 set's bit-reversal permutations of M = iLength interleaved
// complex values (M = 8, or a power of two from 16 on): element j of the
// result is element rev(j) of the input, rev reversing the log2 M index
// bits. pIndex is a bit-reversal index of buildBitReversalIndex(log2 M)
// (kernels/common/FftSharedTables.h), not read for M = 8. The array is
// seen as four quarters of M/16 blocks of four values; block j of each
// quarter makes the four rows of tile j, which goes, transposed with its
// rows and columns bit-reversed, to tile rev(j) over log2 M - 4 bits, whose
// float offset is pIndex[j]. SSE2 only: level 3 runs them. Nothing is
// checked.

void bitReversePermuteInPlaceComplexFloat_sse3(float* pData, std::int64_t iLength, const std::int32_t* pIndex);

// pSrc and pDst must not overlap. Up to 65536 values the source tiles are
// walked from the last, above it the destination tiles from the first.
void bitReversePermuteCopyComplexFloat_sse3(const float* pSrc, float* pDst, std::int64_t iLength,
                                            const std::int32_t* pIndex);
