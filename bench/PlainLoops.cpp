// Built once per kernel set, on its own, with -O3, the set's flag,
// -ffp-contract=off and -fno-math-errno: the compiler's best vectorisation of
// each loop, for the benchmark to weigh the set's operations against.
// PLAIN_LOOPS_SET (Avx, Sse4) names the set's copy.

#include "bench/PlainLoops.h"

#include <cmath>

#define PLAIN_LOOP_JOIN(name, set) name##set
// This extra step lets PLAIN_LOOPS_SET expand before the paste: with the set Avx, plainAdd becomes
// plainAddAvx, where a direct paste would give plainAddPLAIN_LOOPS_SET.
#define PLAIN_LOOP_EXPAND(name, set) PLAIN_LOOP_JOIN(name, set)
#define PLAIN_LOOP(name) PLAIN_LOOP_EXPAND(name, PLAIN_LOOPS_SET)

void PLAIN_LOOP(plainFillInt32)(std::int32_t value, std::int32_t* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = value;
}

void PLAIN_LOOP(plainSetZero)(float* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = 0.0f;
}

void PLAIN_LOOP(plainReplaceBelow)(float* srcDst, int count, float level, float value)
{
    // A sample equal to level stays. NaN fails the comparison, so it is replaced by value.
    for (int i = 0; i < count; ++i)
        srcDst[i] = level <= srcDst[i] ? srcDst[i] : value;
}

void PLAIN_LOOP(plainReplaceAbove)(float* srcDst, int count, float level, float value)
{
    // Here NaN fails the comparison and stays, the opposite of plainReplaceBelow.
    for (int i = 0; i < count; ++i)
        srcDst[i] = level < srcDst[i] ? value : srcDst[i];
}

void PLAIN_LOOP(plainAddConstant)(float value, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] + value;
}

void PLAIN_LOOP(plainMultiplyConstant)(float value, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] * value;
}

void PLAIN_LOOP(plainAdd)(const float* src, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = src[i] + srcDst[i];
}

void PLAIN_LOOP(plainSubtract)(const float* src, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] - src[i];
}

void PLAIN_LOOP(plainMultiply)(const float* src, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = src[i] * srcDst[i];
}

void PLAIN_LOOP(plainMultiplyAccumulate)(const float* src1, const float* src2, float* srcDst, int count)
{
    // Product and sum round separately, since -ffp-contract=off forbids fusing them.
    for (int i = 0; i < count; ++i)
        srcDst[i] = src1[i] * src2[i] + srcDst[i];
}

void PLAIN_LOOP(plainDivide)(const float* divisor, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] / divisor[i];
}

void PLAIN_LOOP(plainSqrt)(float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = std::sqrt(srcDst[i]);
}

void PLAIN_LOOP(plainAbs)(float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = std::fabs(srcDst[i]);
}

void PLAIN_LOOP(plainTakeMax)(const float* src, float* srcDst, int count)
{
    // When either value is NaN the comparison is false and srcDst keeps what it has.
    for (int i = 0; i < count; ++i)
        srcDst[i] = src[i] > srcDst[i] ? src[i] : srcDst[i];
}

float PLAIN_LOOP(plainDotProduct)(const float* a, const float* b, int count)
{
    // Float addition is not associative, so without a fast-math flag the compiler must keep the
    // index order of the additions.
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += a[i] * b[i];
    return sum;
}

int PLAIN_LOOP(plainFindMax)(const float* src, int count, float* max)
{
    // Reads src[0] before the loop, so count must be at least 1.
    float best = src[0];
    int index = 0;
    for (int i = 1; i < count; ++i)
    {
        // Strictly greater, so a tie keeps the earlier index: 1, 3, 3 gives index 1.
        if (src[i] > best)
        {
            best = src[i];
            index = i;
        }
    }
    *max = best;
    return index;
}

float PLAIN_LOOP(plainMean)(const float* src, int count)
{
    // Double keeps small samples from being lost against a large running sum.
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += src[i];
    return static_cast<float>(sum / count);
}

float PLAIN_LOOP(plainStdDev)(const float* src, int count)
{
    // The mean comes back rounded to float; the differences from it are then taken in double.
    const double mean = PLAIN_LOOP(plainMean)(src, count);
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += (src[i] - mean) * (src[i] - mean);
    // Divides by count - 1: the values 1 and 3 have mean 2 and squares summing to 2, giving about
    // 1.414. A single value gives 0 / 0, which is NaN.
    return static_cast<float>(std::sqrt(sum / (count - 1)));
}

void PLAIN_LOOP(plainMagnitude)(const float* pairs, float* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = std::sqrt(pairs[2 * i] * pairs[2 * i] + pairs[2 * i + 1] * pairs[2 * i + 1]);
}

void PLAIN_LOOP(plainPhase)(const float* pairs, float* dst, int count)
{
    // The pair's second element goes first, as atan2 takes y before x: the pair 0, 1 gives pi / 2.
    for (int i = 0; i < count; ++i)
        dst[i] = std::atan2(pairs[2 * i + 1], pairs[2 * i]);
}
