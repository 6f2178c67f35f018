#pragma once

// The AVX set's array sine and cosine: iLength < 1 gives kernelBadLength
// before the pointers are looked at, then a null pointer kernelNullPointer.
// Runs in the caller's floating-point mode: under flush-to-zero or another
// rounding direction its results follow that mode.
//
// Blocks of 8 elements whose magnitudes are all at most 10000 (NaN counts as
// small) take the fast path: k = round(x / pi), r = x - k pi in double and
// one odd polynomial for sin r and cos r. A block with any larger element
// takes the large path: x / (2 pi) in turns, exact, from Table C's window in
// 16-bit limbs, then the addition formulas on Table B in double; its
// infinities and NaNs are redone by sinCosElement_avx. The last elements go
// one at a time, each by its own path.

#define KERNEL_SET_HEADER "kernels/avx/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/SinCos.inc"
#include "kernels/declarations/DeclareForSet.inc"
