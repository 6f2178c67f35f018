#pragma once

// What every public operation of the kernel sets (AVX, SSE4, SSE3) returns:
// 0 success; negative an error, reported before any element was read or
// written, so that the arrays are unchanged and no output pointer was
// written; positive a warning, reported after the whole array was computed,
// some elements having got the special values their kernels specify.
//
// The conventions all three sets follow:
// - Names: one base name per operation (the vector-operation table's slot
//   name where the table has the operation) plus the set's suffix, _avx,
//   _sse4 or _sse3; the kernels behind the operations and their helpers too
//   (replaceBelowFloat_avx). Helpers shared by every set have no suffix.
// - Data are single-precision floats; complex data are interleaved (re, im)
//   pairs. Counts are int element counts (complex operations count pairs).
// - Arguments: sources first, then the destination; an in-place operation
//   takes one array, pSrcDst; a scalar operand comes first
//   (addConstant_avx(value, pSrcDst, length)); reductions take the source and
//   the count first and their output pointers last.
// - Pointers need no alignment: any address is legal, off the 4-byte grid
//   included, and gives the same results. The loops align themselves on the
//   array they write.
// - Checks come before any element is touched, null pointers before lengths:
//   a null pointer gives kernelNullPointer even with a bad length. Two
//   exceptions: computeSinCos tests its length first, and the standard
//   deviation needs at least 2 elements.
// - The kernels behind the public operations test nothing: their callers
//   guarantee valid pointers and counts of at least 1. Nothing allocates but
//   the FFT transforms that were given no work buffer.
// - No state is kept between calls: every operation is reentrant.
enum KernelStatus : int
{
    kernelOk = 0,

    kernelBadLength = -6,       // a length, count or size not positive
    kernelNullPointer = -8,     // a required pointer is null
    kernelOutOfMemory = -9,     // an FFT transform could not allocate its work buffer
    kernelBadFftOrder = -15,    // FFT order outside 0..29
    kernelBadFftFlag = -16,     // FFT scaling flag not 1, 2, 4 or 8
    kernelTablesMismatch = -17, // FFT tables not made by this set's set-up

    kernelWarnNegativeSqrt = 3,      // square root of a negative value (NaN written)
    kernelWarnDivideByZero = 6,      // a divisor was zero
    kernelWarnLogOfZero = 7,         // the first bad logarithm input was zero (-inf written)
    kernelWarnLogOfNegative = 8,     // the first bad logarithm input was negative (NaN written)
    kernelWarnInfiniteArgument = 19, // an infinite sine or cosine argument (NaN written to both)
};
