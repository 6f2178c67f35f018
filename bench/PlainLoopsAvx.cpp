// Built on its own with -O3 -mavx -ffp-contract=off: the compiler's best
// vectorisation of each loop, for the benchmark to weigh the kernels against.

#include "bench/PlainLoopsAvx.h"

#include <cmath>

void plainFillInt32Avx(std::int32_t value, std::int32_t* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = value;
}

void plainAddAvx(const float* src, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = src[i] + srcDst[i];
}

void plainMultiplyConstantAvx(float value, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] * value;
}

void plainReplaceBelowAvx(float* srcDst, int count, float level, float value)
{
    // NaN fails this comparison and is replaced, while a sample equal to level stays.
    for (int i = 0; i < count; ++i)
        srcDst[i] = level <= srcDst[i] ? srcDst[i] : value;
}

void plainDivideAvx(const float* divisor, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] / divisor[i];
}

void plainSqrtAvx(float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = std::sqrt(srcDst[i]);
}

void plainMultiplyAccumulateAvx(const float* src1, const float* src2, float* srcDst, int count)
{
    // Rounds twice per element, after the product and after the sum; a fused form could differ in
    // the last bit.
    for (int i = 0; i < count; ++i)
        srcDst[i] = src1[i] * src2[i] + srcDst[i];
}

void plainMagnitudeAvx(const float* pairs, float* dst, int count)
{
    // Element i reads floats 2 * i and 2 * i + 1, so pairs must hold 2 * count of them.
    for (int i = 0; i < count; ++i)
        dst[i] = std::sqrt(pairs[2 * i] * pairs[2 * i] + pairs[2 * i + 1] * pairs[2 * i + 1]);
}

void plainPhaseAvx(const float* pairs, float* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = std::atan2(pairs[2 * i + 1], pairs[2 * i]);
}

float plainDotProductAvx(const float* a, const float* b, int count)
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += a[i] * b[i];
    return sum;
}

int plainFindMaxAvx(const float* src, int count, float* max)
{
    // Starting from the first element rather than 0 makes all-negative input work, but needs a
    // count of at least 1.
    float best = src[0];
    int index = 0;
    for (int i = 1; i < count; ++i)
    {
        if (src[i] > best)
        {
            best = src[i];
            index = i;
        }
    }
    *max = best;
    return index;
}

float plainMeanAvx(const float* src, int count)
{
    // Samples are widened before adding, so rounding to float happens once, at the return.
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += src[i];
    return static_cast<float>(sum / count);
}

float plainStdDevAvx(const float* src, int count)
{
    // Goes through plainMeanAvx, so the mean has float precision although it is held in a double.
    const double mean = plainMeanAvx(src, count);
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (src[i] - mean) * (src[i] - mean);
    // At least two values are needed: 1 and 5 have mean 3 and give sqrt(8 / 1), about 2.828.
    return static_cast<float>(std::sqrt(sum / (count - 1)));
}

void plainTakeMaxAvx(const float* src, float* srcDst, int count)
{
    // Ties and NaN on either side leave srcDst as it is.
    for (int i = 0; i < count; ++i)
        srcDst[i] = src[i] > srcDst[i] ? src[i] : srcDst[i];
}
