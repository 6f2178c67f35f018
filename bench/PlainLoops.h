#pragma once

#include <cstdint>

// The kernels' plain-loop peers: what the compiler makes of the obvious loop
// for one kernel set's processor level, one library per set built from
// bench/PlainLoops.cpp at -O3 with the set's flag (plainAddAvx with -mavx,
// plainAddSse4 with -msse4.2, plainAddSse3 with -msse3). Call a set's loops
// only where the processor runs its level. The square roots are built without
// errno so that they vectorise.
#define PLAIN_LOOPS_DECLARATIONS(Set)                                                                                  \
    void plainFillInt32##Set(std::int32_t value, std::int32_t* dst, int count);                                        \
    /* The element-wise operations' rules. */                                                                          \
    void plainSetZero##Set(float* dst, int count);                                                                     \
    void plainReplaceBelow##Set(float* srcDst, int count, float level, float value);                                   \
    void plainReplaceAbove##Set(float* srcDst, int count, float level, float value);                                   \
    void plainAddConstant##Set(float value, float* srcDst, int count);                                                 \
    void plainMultiplyConstant##Set(float value, float* srcDst, int count);                                            \
    void plainAdd##Set(const float* src, float* srcDst, int count);                                                    \
    void plainSubtract##Set(const float* src, float* srcDst, int count);                                               \
    void plainMultiply##Set(const float* src, float* srcDst, int count);                                               \
    void plainMultiplyAccumulate##Set(const float* src1, const float* src2, float* srcDst, int count);                 \
    void plainDivide##Set(const float* divisor, float* srcDst, int count);                                             \
    void plainSqrt##Set(float* srcDst, int count);                                                                     \
    void plainAbs##Set(float* srcDst, int count);                                                                      \
    void plainTakeMax##Set(const float* src, float* srcDst, int count);                                                \
    /* The reductions' rules: sums in index order, the first index of the                                              \
       maximum, the mean summed in double, the deviation in two passes. */                                             \
    float plainDotProduct##Set(const float* a, const float* b, int count);                                             \
    int plainFindMax##Set(const float* src, int count, float* max);                                                    \
    float plainMean##Set(const float* src, int count);                                                                 \
    float plainStdDev##Set(const float* src, int count);                                                               \
    /* Magnitudes and phases (atan2f per pair) of count interleaved pairs. */                                          \
    void plainMagnitude##Set(const float* pairs, float* dst, int count);                                               \
    void plainPhase##Set(const float* pairs, float* dst, int count);

PLAIN_LOOPS_DECLARATIONS(Avx)
PLAIN_LOOPS_DECLARATIONS(Sse4)
PLAIN_LOOPS_DECLARATIONS(Sse3)
