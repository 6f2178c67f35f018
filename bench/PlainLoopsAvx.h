#pragma once

#include <cstdint>

// The kernels' plain-loop peers: what the compiler makes of the obvious loop
// for a processor with AVX (built with -O3 -mavx). Call only where the
// processor runs the AVX level.

void plainFillInt32Avx(std::int32_t value, std::int32_t* dst, int count);

// The element-wise operations' rules as plain loops (the square root built
// without errno so that it vectorises to vsqrtps).
void plainAddAvx(const float* src, float* srcDst, int count);
void plainMultiplyConstantAvx(float value, float* srcDst, int count);
void plainReplaceBelowAvx(float* srcDst, int count, float level, float value);
void plainDivideAvx(const float* divisor, float* srcDst, int count);
void plainSqrtAvx(float* srcDst, int count);
void plainMultiplyAccumulateAvx(const float* src1, const float* src2, float* srcDst, int count);

// Magnitudes (built without errno, so that the square root vectorises) and
// phases (atan2f per pair) of count interleaved complex pairs.
void plainMagnitudeAvx(const float* pairs, float* dst, int count);
void plainPhaseAvx(const float* pairs, float* dst, int count);
// The reductions' rules as plain loops.
float plainDotProductAvx(const float* a, const float* b, int count);
int plainFindMaxAvx(const float* src, int count, float* max); // the first index of the maximum
float plainMeanAvx(const float* src, int count); // summed in double
float plainStdDevAvx(const float* src, int count); // two passes in double
void plainTakeMaxAvx(const float* src, float* srcDst, int count);
