// Built on its own with -O3 -mavx -ffp-contract=off: the compiler's best
// vectorisation of each loop, for the benchmark to weigh the kernels against.

#include "bench/PlainLoopsAvx.h"

void plainFillInt32Avx(std::int32_t value, std::int32_t* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = value;
}
