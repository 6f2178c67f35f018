// Built on its own with -O3 -msse4.2 -ffp-contract=off -fno-math-errno: the
// compiler's best vectorisation of each loop, for the benchmark to weigh the
// SSE4 set's operations against.

#include "bench/PlainLoopsSse4.h"

#include <cmath>

void plainSetZeroSse4(float* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = 0.0f;
}

void plainReplaceBelowSse4(float* srcDst, int count, float level, float value)
{
    // With level 0.5 and value 0, the samples 0.4, 0.5 and NaN become 0, 0.5 and 0.
    for (int i = 0; i < count; ++i)
        srcDst[i] = level <= srcDst[i] ? srcDst[i] : value;
}

void plainReplaceAboveSse4(float* srcDst, int count, float level, float value)
{
    // With level 0.5 and value 1, 0.5 stays, 0.6 becomes 1 and NaN stays, since it fails the
    // comparison.
    for (int i = 0; i < count; ++i)
        srcDst[i] = level < srcDst[i] ? value : srcDst[i];
}

void plainAddConstantSse4(float value, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] + value;
}

void plainMultiplyConstantSse4(float value, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] * value;
}

void plainAddSse4(const float* src, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = src[i] + srcDst[i];
}

void plainSubtractSse4(const float* src, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] - src[i];
}

void plainMultiplySse4(const float* src, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = src[i] * srcDst[i];
}

void plainMultiplyAccumulateSse4(const float* src1, const float* src2, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = src1[i] * src2[i] + srcDst[i];
}

void plainDivideSse4(const float* divisor, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] / divisor[i];
}

void plainSqrtSse4(float* srcDst, int count)
{
    // A negative sample gives NaN; with errno off, the loop needs no library call to report it.
    for (int i = 0; i < count; ++i)
        srcDst[i] = std::sqrt(srcDst[i]);
}

void plainAbsSse4(float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = std::fabs(srcDst[i]);
}

float plainDotProductSse4(const float* a, const float* b, int count)
{
    // Accumulates in float, unlike the double sums of the mean and deviation below.
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += a[i] * b[i];
    return sum;
}

int plainFindMaxSse4(const float* src, int count, float* max)
{
    // count must be at least 1. A NaN here would stay the maximum, as nothing compares greater
    // than it.
    float best = src[0];
    int index = 0;
    for (int i = 1; i < count; ++i)
    {
        // An equal later value does not replace best, so 2, 7, 7 gives index 1.
        if (src[i] > best)
        {
            best = src[i];
            index = i;
        }
    }
    *max = best;
    return index;
}

float plainMeanSse4(const float* src, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += src[i];
    return static_cast<float>(sum / count);
}

float plainStdDevSse4(const float* src, int count)
{
    const double mean = plainMeanSse4(src, count);
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (src[i] - mean) * (src[i] - mean);
    // For 2, 4 and 6 the squares sum to 8, and 8 / 2 gives a deviation of 2; one value alone gives
    // NaN.
    return static_cast<float>(std::sqrt(sum / (count - 1)));
}

void plainMagnitudeSse4(const float* pairs, float* dst, int count)
{
    // Each output takes two inputs: 3, 4, 6, 8 gives 5, 10.
    for (int i = 0; i < count; ++i)
        dst[i] = std::sqrt(pairs[2 * i] * pairs[2 * i] + pairs[2 * i + 1] * pairs[2 * i + 1]);
}

void plainPhaseSse4(const float* pairs, float* dst, int count)
{
    // atan2 uses the signs of both elements to cover the full circle, so the pair -1, 0 gives pi,
    // not 0.
    for (int i = 0; i < count; ++i)
        dst[i] = std::atan2(pairs[2 * i + 1], pairs[2 * i]);
}
