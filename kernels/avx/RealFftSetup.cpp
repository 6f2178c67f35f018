// Built for baseline x86-64: the set-up needs no AVX instruction, and the
// double-precision sine table takes the C runtime's sin and cos. The query,
// the set-up and the shared table builders, the large-order level tables
// among them, are the common body; this file adds the set's sine table and
// pass radices.

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/RealFftSetup.h"

#include "kernels/avx/MemoryKernels.h"

#include "kernels/shared/RealFftSetup.inc"

void buildQuarterSineTable_avx(int order, float* p)
{
    buildQuarterSineTable(order, p);
}

int radixPassRadix_avx(int m, int s)
{
    const bool radix8 = m - s == 3 || (s >= 3 && m - s > 4 && m <= 11) || (s == 4 && (m & 1) != 0);
    return radix8 ? 8 : 4;
}
