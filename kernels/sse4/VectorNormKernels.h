#pragma once

// The SSE4 set's norms of int16, float and double arrays and of the
// difference of two (first minus second): the largest absolute value (Inf),
// the sum of absolute values (L1) and the sum of squares without a square
// root (L2Squared). They test nothing: the callers pass valid pointers and a
// count of at least 1; any alignment, off the element grid included.
//
// The int16 norms are exact (the L1 norm of one array modulo 2^32), so they
// run the steps every set shares (kernels/common/Int16NormSteps.h). The
// float and double norms run the lanes of normL2SquaredFloat_sse4
// (kernels/common/NormLanes.h): a head up to the first array's 16-byte
// boundary, two accumulators of 16 bytes, then a vector, a pair and one; so
// a sum depends on where the first array starts. A maximum joins a value v
// into its lane l as (l > v) ? l : v and folds the same way: a NaN stays only
// where no later value of its lane, no zero of a partial load and no fold
// step replaces it.

#include <cstdint>

// max(|min x|, |max x|), 0 to 32768, written and returned.
unsigned normInfInt16_sse4(const std::int16_t* pSrc, unsigned count, unsigned* pNorm);

// The sum of |x| (|-32768| = 32768) modulo 2^32.
void normL1Int16_sse4(const std::int16_t* pSrc, unsigned count, int* pNorm);

// The sum of x * x, exact.
void normL2SquaredInt16_sse4(const std::int16_t* pSrc, unsigned count, std::int64_t* pNorm);

// The largest |a - b|, 0 to 65535.
void normDiffInfInt16_sse4(const std::int16_t* pSrc1, const std::int16_t* pSrc2, unsigned count, std::uint64_t* pNorm);

// The sum of |a - b|: the elements up to the first array's 16-byte boundary
// and the last 0 to 7 in a 64-bit sum, the 8 a step between them in four
// 32-bit lanes, each modulo 2^32, added to it at the end.
void normDiffL1Int16_sse4(const std::int16_t* pSrc1, const std::int16_t* pSrc2, unsigned count, std::int64_t* pNorm);

// The sum of (a - b)^2, exact: two a step from the last element backwards.
void normDiffL2SquaredInt16_sse4(const std::int16_t* pSrc1, const std::int16_t* pSrc2, unsigned count,
                                 std::int64_t* pNorm);

// The float norms, in float (the L2 norm is normL2SquaredFloat_sse4).
void normInfFloat_sse4(const float* pSrc, unsigned count, float* pNorm);
void normL1Float_sse4(const float* pSrc, unsigned count, float* pNorm);
void normDiffInfFloat_sse4(const float* pSrc1, const float* pSrc2, unsigned count, float* pNorm);
void normDiffL1Float_sse4(const float* pSrc1, const float* pSrc2, unsigned count, float* pNorm);
void normDiffL2SquaredFloat_sse4(const float* pSrc1, const float* pSrc2, unsigned count, float* pNorm);

// The double norms, in double: four partial results in two accumulators.
void normInfDouble_sse4(const double* pSrc, unsigned count, double* pNorm);
void normL1Double_sse4(const double* pSrc, unsigned count, double* pNorm);
void normL2SquaredDouble_sse4(const double* pSrc, unsigned count, double* pNorm);
void normDiffInfDouble_sse4(const double* pSrc1, const double* pSrc2, unsigned count, double* pNorm);
void normDiffL1Double_sse4(const double* pSrc1, const double* pSrc2, unsigned count, double* pNorm);
void normDiffL2SquaredDouble_sse4(const double* pSrc1, const double* pSrc2, unsigned count, double* pNorm);
