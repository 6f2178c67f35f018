// Built on its own with -O3 -msse4.2 -ffp-contract=off -fno-math-errno: the
// compiler's best vectorisation of each loop, for the benchmark to weigh the
// SSE4 kernels against.

#include "bench/PlainLoopsSse4.h"

#include <cmath>

void plainDivideSse4(const float* divisor, float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = srcDst[i] / divisor[i];
}

void plainSqrtSse4(float* srcDst, int count)
{
    for (int i = 0; i < count; ++i)
        srcDst[i] = std::sqrt(srcDst[i]);
}
