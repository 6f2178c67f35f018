// Built for baseline x86-64: the set-up needs no SSE4 instruction, and the
// double-precision sine table takes the C runtime's sin and cos.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/RealFftSetup.h"

#include "kernels/common/FftSharedTables.h"
#include "kernels/common/FftTableBuilders.h"
#include "kernels/sse4/Kernels.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int kLastQueriedOrder = 29;
constexpr int kLastServedOrder = 18; // the large orders wait for this set's large-order FFT
constexpr int kLastCodeletOrder = 4; // orders 0-4: one real codelet, no tables
constexpr int kFirstRadixOrder = 7;
constexpr int kLastRadixOrder = 18;
constexpr int kLastLeafOrder = 17; // the longest sub-transform a large-order level leaves to the radix core
constexpr std::int64_t kLargeOrderWorkBytes = 65536;
constexpr int kSineTableOrder = 10; // quarterSineTable's resolution
constexpr int kTwoLevelOrder = REAL_FFT_TWO_LEVEL_ORDER;
constexpr std::int64_t kHeaderBytes = sizeof(RealFftTables);

// One level of the large-order size rule, and the levels inside it.
FftLargeOrderSizes largeOrderLevelSizes(int m)
{
    const int a = fftSplitTables_sse4.split[m];
    const int b = fftSplitTables_sse4.slab[m];
    const int leafOrder = m - a;
    FftLargeOrderSizes sizes{};
    if (leafOrder <= kLastLeafOrder)
    {
        const std::int64_t leafBytes = std::int64_t{8} << leafOrder;
        sizes = {roundUp32(leafBytes + 8), roundUp32(leafBytes)};
    }
    else
    {
        sizes = largeOrderLevelSizes(leafOrder);
    }
    sizes.tables += std::int64_t{8} << (m - 1);
    sizes.work = std::max(sizes.work, std::int64_t{8} << b);
    return sizes;
}

constexpr FftSplitTables makeSplitTables()
{
    FftSplitTables tables{};
    for (int m = 18; m <= 30; ++m)
    {
        tables.split[m] = m <= 19 ? 4 : 8;
        tables.slab[m] = tables.split[m] + 6;
    }
    return tables;
}
} // namespace

constinit const FftSplitTables fftSplitTables_sse4 = makeSplitTables();

FftLargeOrderSizes realFftLargeSizes_sse4(int m)
{
    FftLargeOrderSizes sizes = largeOrderLevelSizes(m);
    if (m == 18)
    {
        sizes.tables += roundUp32((std::int64_t{1} << m) + 4);
    }
    else
    {
        sizes.tables += (std::int64_t{4} << (m - 12)) + 4128;
        sizes.work = std::max(sizes.work, kLargeOrderWorkBytes);
    }
    return sizes;
}

KernelStatus realFftQuerySizes_sse4(int iOrder, int iFlag, int /*iHint*/, int* piTablesBytes, int* piInitBytes,
                                    int* piWorkBytes)
{
    if (iOrder < 0 || iOrder > kLastQueriedOrder + 1)
        return kernelBadFftOrder;
    if (piTablesBytes == nullptr || piInitBytes == nullptr || piWorkBytes == nullptr)
        return kernelNullPointer;
    if (!isScalingFlag(iFlag))
        return kernelBadFftFlag;
    if (iOrder > kLastQueriedOrder)
        return kernelBadFftOrder;

    const std::int64_t n = std::int64_t{1} << iOrder;
    const std::int64_t m = n / 2;
    const std::int64_t splitTables = 2 * roundUp32(8 * splitTablePairs(iOrder, kTwoLevelOrder)) + 192;
    std::int64_t tables = 168;
    std::int64_t init = 0;
    std::int64_t work = 0;
    if (iOrder > kLastCodeletOrder && iOrder < kFirstRadixOrder)
    {
        tables = splitTables;
    }
    else if (iOrder >= kFirstRadixOrder && iOrder <= kLastRadixOrder)
    {
        tables = roundUp32(m + 4) + roundUp32(8 * m + 8) + splitTables;
        work = roundUp32(8 * m) + 32;
    }
    else if (iOrder > kLastRadixOrder)
    {
        const FftLargeOrderSizes large = realFftLargeSizes_sse4(iOrder - 1);
        tables = large.tables + splitTables;
        work = large.work + 32;
    }
    if (iOrder > kSineTableOrder)
        init = roundUp32(n + 4) + 32;
    *piTablesBytes = static_cast<int>(tables);
    *piInitBytes = static_cast<int>(init);
    *piWorkBytes = static_cast<int>(work);
    return kernelOk;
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

KernelStatus realFftSetup_sse4(RealFftTables** ppTables, int iOrder, int iFlag, int iHint, std::uint8_t* pTablesMem,
                               std::uint8_t* pInitMem)
{
    if (ppTables == nullptr)
        return kernelNullPointer;
    if (iOrder < 0 || iOrder > kLastServedOrder)
        return kernelBadFftOrder;
    if (pTablesMem == nullptr)
        return kernelNullPointer;

    auto* record = reinterpret_cast<RealFftTables*>(alignUp32(pTablesMem));
    zeroBytes_sse4(reinterpret_cast<std::uint8_t*>(record), static_cast<int>(kHeaderBytes));
    record->iOrder = iOrder;
    record->iHint = iHint;
    record->iReserved = 0;

    if (const KernelStatus status = writeRecordScaling(record, iOrder, iFlag); status != kernelOk)
        return status;

    // The codelets of the small orders carry their constants.
    if (iOrder <= kLastCodeletOrder)
    {
        record->iId = realFftTablesId;
        *ppTables = record;
        return kernelOk;
    }

    const float* sine = quarterSineTable;
    int sineOrder = kSineTableOrder;
    if (iOrder > kSineTableOrder)
    {
        if (pInitMem == nullptr)
            return kernelNullPointer;
        float* built = alignUp32(reinterpret_cast<float*>(pInitMem));
        buildQuarterSineTable_sse4(iOrder, built);
        sine = built;
        sineOrder = iOrder;
    }

    // Orders 5-6 run a complex codelet without tables, then the split step.
    float* next = alignUp32(reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(record) + kHeaderBytes));
    if (iOrder >= kFirstRadixOrder)
    {
        const int m = iOrder - 1;
        record->pBitReversal = reinterpret_cast<std::int32_t*>(reinterpret_cast<std::uint8_t*>(record) + kHeaderBytes);
        record->pRadixTwiddles = reinterpret_cast<float*>(buildBitReversalIndex(m, record->pBitReversal));
        next = buildRadixTwiddles_sse4(m, sine, sineOrder, record->pRadixTwiddles);
        record->iWorkBytes = static_cast<std::int32_t>(roundUp32(std::int64_t{8} << m));
    }

    record->pPostTwiddles = next;
    record->pPreTwiddles = buildForwardPostTwiddles_sse4(iOrder, sine, sineOrder, record->pPostTwiddles);
    buildInversePreTwiddles_sse4(iOrder, sine, sineOrder, record->pPreTwiddles);

    record->iId = realFftTablesId;
    *ppTables = record;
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

float* buildRadixTwiddles_sse4(int m, const float* sine, int sineOrder, float* p)
{
    if (m <= 3)
        return p;
    const SineReader reader(sine, sineOrder);
    const std::int64_t points = std::int64_t{1} << m;
    constexpr std::int64_t block = 4;
    float* out = p;
    for (int s = 2; s < m;)
    {
        const int radix = radixPassRadix_sse4(m, s);
        const std::int64_t subLength = std::int64_t{1} << s;
        const std::int64_t stride = (std::int64_t{1} << sineOrder) / (subLength * radix); // 2^d / L
        for (std::int64_t k0 = 0; k0 < subLength; k0 += block)
        {
            for (int j = 1; j < radix; ++j)
            {
                for (std::int64_t i = 0; i < block; ++i)
                {
                    float c = 0.0f;
                    float sn = 0.0f;
                    reader.read(j * (k0 + i) * stride, c, sn);
                    out[i] = c;
                    out[block + i] = SineReader::negate(sn);
                }
                out += 2 * block;
            }
        }
        s += radix == 8 ? 3 : 2;
    }
    return alignUp32(p + 2 * points);
}

float* buildForwardPostTwiddles_sse4(int order, const float* sine, int sineOrder, float* p)
{
    return buildSplitTwiddles(SplitTable::forward, order, kTwoLevelOrder, sine, sineOrder, p);
}

float* buildInversePreTwiddles_sse4(int order, const float* sine, int sineOrder, float* p)
{
    return buildSplitTwiddles(SplitTable::inverse, order, kTwoLevelOrder, sine, sineOrder, p);
}
