#pragma once

#include "kernels/common/KernelStatus.h"

// Sums, means and standard deviations of float arrays. The kernels test
// nothing (valid pointers, counts of at least 1, 2 for the standard
// deviation); any source address is legal, off the 4-byte grid included.
//
// The summation hint: 1 sums in single precision within blocks of 8192
// elements and carries the block totals in double; any other value sums in
// double throughout. The foundation passes 1.

// *pMean = meanFloat_avx(pSrc, iLength, iHint). Either pointer null:
// kernelNullPointer; iLength <= 0: kernelBadLength.
KernelStatus computeMean_avx(const float* pSrc, int iLength, float* pMean, int iHint);

// *pStdDev = stdDevFloat_avx(pSrc, iLength, pStdDev, iHint). Either pointer
// null: kernelNullPointer; iLength < 2: kernelBadLength.
KernelStatus computeStdDev_avx(const float* pSrc, int iLength, float* pStdDev, int iHint);

// The rounded sum divided by the count in double, rounded to float: the
// mean of 16,777,217 ones is 16777216 / 16777217, not 1.
float meanFloat_avx(const float* pSrc, int iCount, int iHint);

// The sample standard deviation (divisor n - 1) by one pass over the sums
// S1 of x and S2 of x * x, both carried in double:
// sqrt((n * S2 - S1 * S1) / ((n - 1) * n)), or 0 where that numerator is not
// positive (constant data rounded below zero, or NaN from a NaN or infinite
// element). One pass cancels for data whose mean is large against its
// spread. Writes the result to pStdDev and returns it.
//
// Off the 4-byte grid every element is added in double in order. Hint 1:
// the elements up to the 32-byte boundary (at most 7) are summed in float
// and go to lane 0 of two four-lane double totals; each block of 8192 is
// summed in float into four sum and four square vectors of eight lanes
// (element 32k + 8j + l into vector j, lane l), combined as
// (a0 + a2) + (a1 + a3), and its eight lanes added to the totals (lanes 0-3,
// then lanes 4-7); the rest goes through the same vectors, then V1 = a0 + a2
// and V2 = a1 + a3 take 16 more (8 each), V = V1 + V2 takes 8 more, then 4
// into lanes 0-3, 2 into lanes 0-1 and 1 into lane 0, and V is added like a
// block. Other hints: the elements up to the 16-byte boundary (at most 3)
// are added in double into lane 0 of the first of four four-lane double
// sum vectors (and square vectors); element 16k + 4j + l, converted to
// double, goes to vector j, lane l; then 8 (vectors 0 and 1), 4 (vector 0),
// 2 (lanes 0-1) and 1 (lane 0); the vectors fold as (v0 + v1) + (v2 + v3).
// A double total's lanes fold as (l0 + l1) + (l2 + l3).
float stdDevFloat_avx(const float* pSrc, int iCount, float* pStdDev, int iHint);

// The sum of iLength elements rounded to float, returned as a double: hint
// 1 sumBlockedKernel_avx, any other sumDoubleKernel_avx.
double sumKernel_avx(const float* pSrc, int iLength, int iHint);

// Every element converted to double. Off the 4-byte grid, or with fewer than
// (elements to the 32-byte boundary) + 8 elements, all are added in order
// into one total. Otherwise the elements up to the boundary go into one
// total s; the following multiple of 8 into eight partials (element 8k + j
// into partial j, partial 0 starting from s), folded as q_j = p_j + p_(j+4),
// then (q0 + q2) + (q1 + q3); the last 0 to 7 are added in order.
void sumDoubleKernel_avx(const float* pSrc, int iLength, double* pSum);

// Off the 4-byte grid as sumDoubleKernel_avx. Otherwise the elements up to
// the 32-byte boundary (at most iLength) are summed in float from 0 and go
// to lane 0 of a four-lane double total D. Each block of 8192 is summed in
// float into vectors A, B, C, E of eight lanes (element 32k + l into A for
// l < 8, B, C, E for the next eights), giving the eight floats
// (A + C) + (B + E), which are converted to double and added to D, lanes
// 0-3 first, then lanes 4-7. The rest: groups of 32 into fresh A, B, C, E,
// V1 = A + C and V2 = B + E, 16 more into V1 (first 8) and V2 (next 8),
// V = V1 + V2, then 8 more into V, 4 into lanes 0-3, a pair into lanes 0-1
// and one into lane 0; V goes into D like a block. The total is
// (D0 + D1) + (D2 + D3).
void sumBlockedKernel_avx(const float* pSrc, int iLength, double* pSum);
