#pragma once

#include "kernels/common/KernelStatus.h"

#include <cstdint>

// The largest and smallest values of an array, with or without the index of
// their first occurrence.
//
// The searches with an index follow one rule, that of a sequential scan:
// start from element 0 and take an element only when it is strictly greater
// (smaller) than the best so far. So ties keep the first index, a NaN
// element is never taken, a NaN first element stays the result, and the
// value reported is always the element at the index reported.

// pSrc or pMax null: kernelNullPointer; iLength <= 0: kernelBadLength.
// piIndex null: findMaxValueFloat_avx's result (the value only). Up to 33
// elements an inline four-lane scan; from 34 findMaxFloat_avx, in chunks of
// 2^24 elements (its indices are exact below 2^24 only) combined by the same
// rule, or a scalar scan for a source off the 4-byte grid.
KernelStatus findMax_avx(const float* pSrc, int iLength, float* pMax, int* piIndex);

// The mirror of findMax_avx.
KernelStatus findMin_avx(const float* pSrc, int iLength, float* pMin, int* piIndex);

// The largest value and its first index by eight lanes of value and index
// (the index carried as a float, so exact below 2^24 elements): a masked
// head up to the 32-byte boundary, two vectors per step, then one vector
// and a masked tail, so that no element outside the array is read; lanes
// reduced by halving, the greater value winning and the smaller index on
// equal values. Needs a 4-byte aligned source; any count of at least 1.
void findMaxFloat_avx(const float* pSrc, int iCount, float* pMax, int* piIndex);

// The mirror of findMaxFloat_avx.
void findMinFloat_avx(const float* pSrc, int iCount, float* pMin, int* piIndex);

// The value only. pSrc or pMax null: kernelNullPointer; iCount <= 0:
// kernelBadLength; else kernelOk after maxValueKernel_avx.
KernelStatus findMaxValueFloat_avx(const float* pSrc, int iCount, float* pMax);

// The mirror of findMaxValueFloat_avx with minValueKernel_avx.
KernelStatus findMinValueFloat_avx(const float* pSrc, int iCount, float* pMin);

// The largest value by the fold acc = (acc > x) ? acc : x (the processor's
// maximum with the accumulator first) over four lanes that start from
// pSrc[0]. Off the 4-byte grid: four elements per step into lanes 0-3, the
// final lane fold, then the last 0 to 3 elements. Otherwise the elements up
// to the 16-byte boundary go into lane 0 (lane 0 is the result if the array
// ends there); at 16 bytes past a 32-byte boundary four more go into lanes
// 0-3 (fewer than four go into lane 0, which is the result); while 16
// remain, four copies of the accumulator take four elements each and fold
// as (first with third) with (second with fourth); then groups of four into
// the lanes; the final lane fold (lane 0 with 2, 1 with 3, then those two);
// the last 0 to 3 elements. Without NaN this is the maximum; a NaN element
// replaces the accumulator it meets and is replaced by that accumulator's
// next element. Tests nothing.
void maxValueKernel_avx(const float* pSrc, int iLength, float* pOut);

// The mirror of maxValueKernel_avx with acc = (acc < x) ? acc : x.
void minValueKernel_avx(const float* pSrc, int iLength, float* pOut);

// The same fold for doubles: two lanes from pSrc[0], eight elements a step.
void maxValueDouble_avx(const double* pSrc, int iLength, double* pOut);
void minValueDouble_avx(const double* pSrc, int iLength, double* pOut);

// The largest (smallest) of 16-bit integers: eight lanes from the first 8
// elements, 32 a step, the rest by 8 and one overlapping load of the last
// 8; 2 to 7 elements by two overlapping loads of the first and last 4 (or
// 2). Tests nothing.
void maxValueInt16_avx(const std::int16_t* pSrc, int iLength, std::int16_t* pOut);
void minValueInt16_avx(const std::int16_t* pSrc, int iLength, std::int16_t* pOut);
