// Built for baseline x86-64: the set-up needs no AVX instruction, and the
// double-precision sine table takes the C runtime's sin and cos.

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/RealFftSetup.h"

#include "kernels/avx/MemoryKernels.h"
#include "kernels/common/FftSharedTables.h"
#include "kernels/common/FftTableBuilders.h"
#include "kernels/common/LargeBitReversal.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int kLastOrder = 29;
constexpr int kLastCodeletOrder = 4; // orders 0-4: one real codelet, no tables
constexpr int kFirstRadixOrder = 8;
constexpr int kLastRadixOrder = 19;
constexpr int kLastLeafOrder = 18; // the longest sub-transform a large-order level leaves to the radix core
constexpr int kTileBits = 6;       // the large orders' bit reversal by 64 x 64 tiles
constexpr std::int64_t kLargeOrderWorkBytes = 65536; // two tiles
constexpr int kSineTableOrder = 10; // quarterSineTable's resolution
constexpr int kTwoLevelOrder = REAL_FFT_TWO_LEVEL_ORDER; // first order of the two-level split tables
constexpr std::int64_t kHeaderBytes = sizeof(RealFftTables);

std::int64_t splitTableEntries(int order)
{
    return splitTablePairs(order, kTwoLevelOrder);
}

struct LargeOrderSizes
{
    std::int64_t tables;
    std::int64_t work;
};

// The large-order path's tables and work bytes for complex order m.
LargeOrderSizes largeOrderSizes(int m, bool outermost)
{
    const int a = fftSplitTables_avx.split[m];
    const int b = fftSplitTables_avx.slab[m];
    LargeOrderSizes sizes{};
    if (m - a <= kLastLeafOrder)
    {
        const std::int64_t leafBytes = std::int64_t{8} << (m - a);
        sizes = {roundUp32(leafBytes + 8), roundUp32(leafBytes)};
    }
    else
    {
        sizes = largeOrderSizes(m - a, false);
    }
    sizes.tables += std::int64_t{8} << (m - 1);
    sizes.work = std::max(sizes.work, std::int64_t{8} << b);
    if (outermost)
    {
        sizes.tables += (std::int64_t{4} << (m - 12)) + 4128;
        sizes.work = std::max(sizes.work, kLargeOrderWorkBytes);
    }
    return sizes;
}

constexpr FftSplitTables makeSplitTables()
{
    FftSplitTables tables{};
    for (int m = 19; m <= 30; ++m)
    {
        tables.split[m] = m <= 22 ? 4 : 8;
        tables.slab[m] = m <= 22 ? 10 : 14;
    }
    return tables;
}
} // namespace

constinit const FftSplitTables fftSplitTables_avx = makeSplitTables();

KernelStatus realFftQuerySizes_avx(int iOrder, int iFlag, int /*iHint*/, int* piTablesBytes, int* piInitBytes,
                                   int* piWorkBytes)
{
    if (iOrder < 0 || iOrder > kLastOrder + 1)
        return kernelBadFftOrder;
    if (piTablesBytes == nullptr || piInitBytes == nullptr || piWorkBytes == nullptr)
        return kernelNullPointer;
    if (!isScalingFlag(iFlag))
        return kernelBadFftFlag;
    if (iOrder > kLastOrder)
        return kernelBadFftOrder;

    const std::int64_t n = std::int64_t{1} << iOrder;
    const std::int64_t m = n / 2;
    const std::int64_t splitTables = 2 * roundUp32(8 * splitTableEntries(iOrder)) + 192;
    std::int64_t tables = 168;
    std::int64_t init = 0;
    std::int64_t work = 0;
    if (iOrder >= 5 && iOrder < kFirstRadixOrder)
    {
        tables = splitTables;
    }
    else if (iOrder >= kFirstRadixOrder && iOrder <= kLastRadixOrder)
    {
        tables = roundUp32(8 * m + 8) + roundUp32(m + 4) + splitTables;
        work = roundUp32(8 * m) + 32;
        if (iOrder > kSineTableOrder)
            init = roundUp32(n + 4) + 32;
    }
    else if (iOrder > kLastRadixOrder)
    {
        const LargeOrderSizes large = largeOrderSizes(iOrder - 1, true);
        tables = large.tables + splitTables;
        work = large.work + 32;
        init = roundUp32(n + 4) + 32;
    }
    *piTablesBytes = static_cast<int>(tables);
    *piInitBytes = static_cast<int>(init);
    *piWorkBytes = static_cast<int>(work);
    return kernelOk;
}

KernelStatus realFftSetup_avx(RealFftTables** ppTables, int iOrder, int iFlag, int iHint, std::uint8_t* pTablesMem,
                              std::uint8_t* pInitMem)
{
    if (ppTables == nullptr)
        return kernelNullPointer;
    if (iOrder < 0 || iOrder > kLastOrder)
        return kernelBadFftOrder;
    if (pTablesMem == nullptr)
        return kernelNullPointer;

    auto* record = reinterpret_cast<RealFftTables*>(alignUp32(pTablesMem));
    setZeroBytes_avx(record, static_cast<int>(kHeaderBytes));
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
        buildQuarterSineTable_avx(iOrder, built);
        sine = built;
        sineOrder = iOrder;
    }

    // Orders 5-7 run a complex codelet without tables, then the split step.
    float* next = alignUp32(reinterpret_cast<float*>(reinterpret_cast<std::uint8_t*>(record) + kHeaderBytes));
    if (iOrder > kLastRadixOrder)
    {
        // The permutation list right after the header, then the levels from
        // the innermost outwards.
        const int m = iOrder - 1;
        record->pBitReversal = reinterpret_cast<std::int32_t*>(reinterpret_cast<std::uint8_t*>(record) + kHeaderBytes);
        auto* levels = reinterpret_cast<float*>(buildLargeBitReversal(m, kTileBits, record->pBitReversal));
        next = buildLargeOrderTwiddles_avx(record, m, 0, sine, sineOrder, levels);
        record->iWorkBytes =
            static_cast<std::int32_t>(std::max<std::int64_t>(record->iWorkBytes, kLargeOrderWorkBytes));
    }
    else if (iOrder >= kFirstRadixOrder)
    {
        const int m = iOrder - 1;
        record->pBitReversal = reinterpret_cast<std::int32_t*>(reinterpret_cast<std::uint8_t*>(record) + kHeaderBytes);
        record->pRadixTwiddles = reinterpret_cast<float*>(buildBitReversalIndex(m, record->pBitReversal));
        next = buildRadixTwiddles_avx(m, sine, sineOrder, record->pRadixTwiddles);
        record->iWorkBytes = static_cast<std::int32_t>(roundUp32(std::int64_t{8} << m));
    }

    record->pPostTwiddles = next;
    record->pPreTwiddles = buildForwardPostTwiddles_avx(iOrder, sine, sineOrder, record->pPostTwiddles);
    buildInversePreTwiddles_avx(iOrder, sine, sineOrder, record->pPreTwiddles);

    record->iId = realFftTablesId;
    *ppTables = record;
    return kernelOk;
}

void buildQuarterSineTable_avx(int order, float* p)
{
    buildQuarterSineTable(order, p);
}

int radixPassRadix_avx(int m, int s)
{
    const bool radix8 = m - s == 3 || (s >= 3 && m - s > 4 && m <= 11) || (s == 4 && (m & 1) != 0);
    return radix8 ? 8 : 4;
}

float* buildRadixTwiddles_avx(int m, const float* sine, int sineOrder, float* p)
{
    if (m <= 3)
        return p;
    const SineReader reader(sine, sineOrder);
    const std::int64_t points = std::int64_t{1} << m;
    float* out = p;
    for (int s = 2; s < m;)
    {
        const int radix = radixPassRadix_avx(m, s);
        const std::int64_t subLength = std::int64_t{1} << s;
        const std::int64_t stride = (std::int64_t{1} << sineOrder) / (subLength * radix); // 2^d / L
        const std::int64_t block = s == 2 ? 4 : 8;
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
    std::fill(out, p + 2 * points, 0.0f); // the last 4 slots
    return alignUp32(p + 2 * points);
}

float* buildForwardPostTwiddles_avx(int order, const float* sine, int sineOrder, float* p)
{
    return buildSplitTwiddles(SplitTable::forward, order, kTwoLevelOrder, sine, sineOrder, p);
}

float* buildInversePreTwiddles_avx(int order, const float* sine, int sineOrder, float* p)
{
    return buildSplitTwiddles(SplitTable::inverse, order, kTwoLevelOrder, sine, sineOrder, p);
}

float* buildLargeOrderTwiddles_avx(RealFftTables* pTables, int m, int depth, const float* sine, int sineOrder, float* p)
{
    const int a = fftSplitTables_avx.split[m];
    const int b = fftSplitTables_avx.slab[m];
    const int leafOrder = m - a;
    float* out = p;
    if (leafOrder > kLastLeafOrder)
    {
        out = buildLargeOrderTwiddles_avx(pTables, leafOrder, depth + 1, sine, sineOrder, out);
    }
    else
    {
        pTables->pRadixTwiddles = out;
        out = buildRadixTwiddles_avx(leafOrder, sine, sineOrder, out);
        pTables->iWorkBytes = static_cast<std::int32_t>(roundUp32(std::int64_t{8} << leafOrder));
    }
    float* table = out;
    pTables->apLevelTwiddles[depth] = table;

    const SineReader reader(sine, sineOrder);
    const std::int64_t leaf = std::int64_t{1} << leafOrder;
    const std::int64_t blockColumns = std::int64_t{1} << (b - a);
    for (std::int64_t c0 = 0; c0 < leaf; c0 += blockColumns)
    {
        for (int s = leafOrder; s < m;)
        {
            const int left = m - s;
            const int radix = left == 2 || left == 4 || left == 6 ? 4 : 8;
            const bool last = s + (radix == 8 ? 3 : 2) == m;
            const std::int64_t rowGroups = std::int64_t{1} << (s - leafOrder);
            const std::int64_t stride = (std::int64_t{1} << sineOrder) / ((std::int64_t{radix}) << s); // 2^d / L
            // The last stage keeps the first half of its row groups and the
            // legs 1 and 2.
            const std::int64_t keptGroups = last ? rowGroups / 2 : rowGroups;
            const int legs = last ? 2 : radix - 1;
            for (std::int64_t g = 0; g < keptGroups; ++g)
            {
                for (std::int64_t c = c0; c < c0 + blockColumns; c += 8)
                {
                    for (int j = 1; j <= legs; ++j)
                    {
                        for (std::int64_t i = 0; i < 8; ++i)
                        {
                            const std::int64_t position = g * leaf + c + i;
                            float cosine = 0.0f;
                            float sn = 0.0f;
                            reader.read(j * position * stride, cosine, sn);
                            table[i] = cosine;
                            table[8 + i] = SineReader::negate(sn);
                        }
                        table += 16;
                    }
                }
            }
            s += radix == 8 ? 3 : 2;
        }
    }
    pTables->iWorkBytes = static_cast<std::int32_t>(std::max<std::int64_t>(pTables->iWorkBytes, std::int64_t{8} << b));
    return out + (std::int64_t{2} << (m - 1));
}
