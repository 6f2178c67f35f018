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
    for (int i = 0; i < count; ++i)
        srcDst[i] = src1[i] * src2[i] + srcDst[i];
}

void plainMagnitudeAvx(const float* pairs, float* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = std::sqrt(pairs[2 * i] * pairs[2 * i] + pairs[2 * i + 1] * pairs[2 * i + 1]);
}

void plainPhaseAvx(const float* pairs, float* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = std::atan2(pairs[2 * i + 1], pairs[2 * i]);
}
