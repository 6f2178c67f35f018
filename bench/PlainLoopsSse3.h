#pragma once

// The SSE3 set's plain-loop peers: bench/PlainLoopsSse4.cpp's loops built
// once more with -O3 -msse3, named with Sse3. Call only where the processor
// runs the SSE3 level.

void plainSetZeroSse3(float* dst, int count);
void plainReplaceBelowSse3(float* srcDst, int count, float level, float value);
void plainReplaceAboveSse3(float* srcDst, int count, float level, float value);
void plainAddConstantSse3(float value, float* srcDst, int count);
void plainMultiplyConstantSse3(float value, float* srcDst, int count);
void plainAddSse3(const float* src, float* srcDst, int count);
void plainSubtractSse3(const float* src, float* srcDst, int count);
void plainMultiplySse3(const float* src, float* srcDst, int count);
void plainMultiplyAccumulateSse3(const float* src1, const float* src2, float* srcDst, int count);
void plainDivideSse3(const float* divisor, float* srcDst, int count);
void plainSqrtSse3(float* srcDst, int count);
void plainAbsSse3(float* srcDst, int count);
float plainDotProductSse3(const float* a, const float* b, int count);
int plainFindMaxSse3(const float* src, int count, float* max);
float plainMeanSse3(const float* src, int count);
float plainStdDevSse3(const float* src, int count);
void plainMagnitudeSse3(const float* pairs, float* dst, int count);
void plainPhaseSse3(const float* pairs, float* dst, int count);
