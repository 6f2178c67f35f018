#pragma once

// The SSE4 set's plain-loop peers: what the compiler makes of the obvious
// loop for a processor with SSE4.2 (built with -O3 -msse4.2). Call only
// where the processor runs the SSE4 level. The rules of the element-wise
// operations, the square root built without errno so that it vectorises to
// sqrtps.

void plainSetZeroSse4(float* dst, int count);
void plainReplaceBelowSse4(float* srcDst, int count, float level, float value);
void plainReplaceAboveSse4(float* srcDst, int count, float level, float value);
void plainAddConstantSse4(float value, float* srcDst, int count);
void plainMultiplyConstantSse4(float value, float* srcDst, int count);
void plainAddSse4(const float* src, float* srcDst, int count);
void plainSubtractSse4(const float* src, float* srcDst, int count);
void plainMultiplySse4(const float* src, float* srcDst, int count);
void plainMultiplyAccumulateSse4(const float* src1, const float* src2, float* srcDst, int count);
void plainDivideSse4(const float* divisor, float* srcDst, int count);
void plainSqrtSse4(float* srcDst, int count);
void plainAbsSse4(float* srcDst, int count);

// The reductions' and the complex rows' peers: sums in index order, the
// first-index maximum, sqrt and atan2f per pair.
float plainDotProductSse4(const float* a, const float* b, int count);
int plainFindMaxSse4(const float* src, int count, float* max);
float plainMeanSse4(const float* src, int count);
float plainStdDevSse4(const float* src, int count);
void plainMagnitudeSse4(const float* pairs, float* dst, int count);
void plainPhaseSse4(const float* pairs, float* dst, int count);
