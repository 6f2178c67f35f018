#pragma once

// The SSE3 set's dot products of real and complex vectors of floats,
// doubles, int32 and int16, called by nothing. Not conjugated: complex a
// and b give (sum ar * br - ai * bi, sum ar * bi + ai * br); a real x with
// a complex c gives (sum x * cr, sum x * ci). A complex vector is
// interleaved (re, im) and counted in complex elements; a complex result is
// written as (re, im). They test nothing: valid pointers, iLength >= 1.
//
// The floating-point ones keep several partial sums and combine them at the
// end, so their last bits depend on the lengths and on the alignment of the
// vectors, which decide where each product goes. The ToDouble, Double and
// Int32Scaled ones form products and sums in double from exactly converted
// elements, the others in float.
//
// The Int32Scaled ones multiply each double sum by *pScale (2^-s for a scale
// factor s) and convert it to int32 rounding to nearest, ties to even:
// above 2147483647 gives 2147483647, below -2147483648 or NaN gives
// -2147483648. Under another rounding mode they set round-to-nearest for
// the call and then reload the caller's MXCSR, dropping the exception flags
// the call raised; under round-to-nearest they leave MXCSR to the
// arithmetic.
//
// The Int16ToInt64 ones are exact: 16-bit products added in pairs into
// 32-bit lanes, each pair sum less 1 (a pair of (-32768)^2 is 2^31) widened
// to 64 bits, and the count of those pair sums added back.

#include <cstdint>

void dotProductToDouble_sse3(const float* pSrc1, const float* pSrc2, int iLength, double* pResult);
void dotProductRealComplexToDouble_sse3(const float* pSrc, const float* pSrcComplex, int iLength, double* pResult);
void dotProductComplexFloatToDouble_sse3(const float* pSrcComplex1, const float* pSrcComplex2, int iLength,
                                         double* pResult);
void dotProductRealComplex_sse3(const float* pSrc, const float* pSrcComplex, int iLength, float* pResult);
void dotProductComplexFloat_sse3(const float* pSrcComplex1, const float* pSrcComplex2, int iLength, float* pResult);
void dotProductDouble_sse3(const double* pSrc1, const double* pSrc2, int iLength, double* pResult);
void dotProductRealComplexDouble_sse3(const double* pSrc, const double* pSrcComplex, int iLength, double* pResult);
void dotProductComplexDouble_sse3(const double* pSrcComplex1, const double* pSrcComplex2, int iLength, double* pResult);

void dotProductInt32Scaled_sse3(const std::int32_t* pSrc1, const std::int32_t* pSrc2, int iLength,
                                std::int32_t* pResult, const double* pScale);
void dotProductRealComplexInt32Scaled_sse3(const std::int32_t* pSrc, const std::int32_t* pSrcComplex, int iLength,
                                           std::int32_t* pResult, const double* pScale);
void dotProductComplexInt32Scaled_sse3(const std::int32_t* pSrcComplex1, const std::int32_t* pSrcComplex2, int iLength,
                                       std::int32_t* pResult, const double* pScale);
void dotProductInt16Int32Scaled_sse3(const std::int16_t* pSrc1, const std::int32_t* pSrc2, int iLength,
                                     std::int32_t* pResult, const double* pScale);

void dotProductInt16ToInt64_sse3(const std::int16_t* pSrc1, const std::int16_t* pSrc2, int iLength,
                                 std::int64_t* pResult);
void dotProductRealComplexInt16ToInt64_sse3(const std::int16_t* pSrc, const std::int16_t* pSrcComplex, int iLength,
                                            std::int64_t* pResult);
void dotProductComplexInt16ToInt64_sse3(const std::int16_t* pSrcComplex1, const std::int16_t* pSrcComplex2, int iLength,
                                        std::int64_t* pResult);
// The same value as dotProductInt16ToInt64_sse3 by other steps: no head, 16,
// 8 and 4 a step, the last 1 to 3 singly.
void dotProductInt16ToInt64Direct_sse3(const std::int16_t* pSrc1, const std::int16_t* pSrc2, int iLength,
                                       std::int64_t* pResult);
