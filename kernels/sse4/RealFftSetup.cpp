// Built for baseline x86-64: the set-up needs no SSE4 instruction, and the
// double-precision sine table takes the C runtime's sin and cos. The query,
// the set-up and the shared table builders are the common body; this file
// adds the set's header clearing, sine table and pass radices, and its
// large-order size rule by name.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/RealFftSetup.h"

#include "kernels/sse4/Kernels.h"

#include "kernels/shared/RealFftSetup.inc"

FftLargeOrderSizes realFftLargeSizes_sse4(int m)
{
    return largeOrderSizes(m);
}

KernelStatus zeroBytes_sse4(std::uint8_t* p, int iBytes)
{
    if (p == nullptr)
        return kernelNullPointer;
    if (iBytes <= 0)
        return kernelBadLength;
    zeroFillKernel_sse4(p, iBytes);
    return kernelOk;
}

float* buildQuarterSineTable_sse4(int order, float* p)
{
    const std::int64_t quarter = (std::int64_t{1} << order) / 4;
    if (order > kSineTableOrder)
    {
        buildQuarterSineTable(order, p);
    }
    else
    {
        const int stride = 1 << (kSineTableOrder - order);
        for (std::int64_t k = 0; k < quarter; ++k)
            p[k] = quarterSineTable[k * stride];
        p[quarter] = 1.0f;
    }
    return alignUp32(p + quarter + 1);
}

int radixPassRadix_sse4(int m, int s)
{
    constexpr int kRadix4Passes[3] = {0, 2, 1}; // by (m - 2) mod 3
    return s < 2 + 2 * kRadix4Passes[(m - 2) % 3] ? 4 : 8;
}
