/*
 * Sizes and fills the memory a real FFT of 2^iOrder points needs. The set-up lays out one block
 * from its first 32-byte boundary: the header, the bit-reversal data, the radix or large-order
 * tables, then the forward and inverse split tables, each starting where the one before ended. The
 * query adds up the same pieces, so a change to the layout or to a builder has to be made in both.
 * Twiddles are read from a quarter-wave sine table that must exist before the first builder runs.
 */
#include "kernels/sse3/RealFftSetup.h"

#include "kernels/common/FftSharedTables.h"
#include "kernels/common/FftTableBuilders.h"
#include "kernels/sse3/ElementwiseKernels.h"
#include "kernels/sse3/RadixTwiddles.h"
#include "kernels/sse3/RealFftLargeSetup.h"
#include "kernels/sse3/RealFftLargeSizes.h"

#include <cmath>
#include <cstdint>

namespace
{
constexpr int kLastOrder = 29;
constexpr int kFirstLargeOrder = 18; // the large-order path's tables and sizes
constexpr int kLastHandlerOrder = 4; // orders 0-4: one real handler, no tables
constexpr int kFirstRadixOrder = 7;
constexpr int kLastSingleLevelOrder = 18; // the split tables turn two-level above
constexpr int kStaticSineOrder = 10;      // quarterSineTable's
constexpr std::int64_t kHeaderBytes = sizeof(RealFftTables);
constexpr std::int64_t kFinePairs = 1024;

// Up to order 4 the query asks for the header and its slack only.
constexpr int kHeaderOnlyTablesBytes = 168;

// One level takes n / 4 angles of 8 bytes, 524288 bytes at order 18; two levels take 1024 fine and
// n / 4096 coarse pairs, only 8 * (1024 + 128) = 9216 bytes at order 19.
std::int64_t splitTableBytes(int order)
{
    const std::int64_t n = std::int64_t{1} << order;
    return order <= kLastSingleLevelOrder ? 2 * n : 8 * (kFinePairs + n / 4096);
}

// The four angles of group g of a split table, in its lane order.
constexpr int kGroupLane[4] = {2, 1, 4, 3};

float* buildSplitTable(SplitTable table, int order, const float* S, int T, float* dst)
{
    const SineReader reader(S, T);
    // Turns an angle index of this order into an index of the sine table: order 5 read from a
    // table with T = 10 has stride 32, so angle 2 is entry 64.
    const std::int64_t stride = std::int64_t{1} << (T - order);
    const std::int64_t n = std::int64_t{1} << order;
    const bool singleLevel = order <= kLastSingleLevelOrder;
    const std::int64_t groupedAngles = singleLevel ? n / 4 : kFinePairs;
    // The halves are folded into the one-level forward table only. Two-level entries are
    // multiplied with each other in the split step, so they must stay plain cosines and sines.
    const bool halved = singleLevel && table == SplitTable::forward;
    float* out = dst;
    for (std::int64_t base = 0; base < groupedAngles; base += 4, out += 8)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            float c = 0.0f;
            float s = 0.0f;
            reader.read((base + kGroupLane[lane]) * stride, c, s);
            out[lane] = halved ? 0.5f * c : c;
            out[4 + lane] = halved ? static_cast<float>(0.5 - 0.5 * static_cast<double>(s)) : SineReader::negate(s);
        }
    }
    if (!singleLevel)
    {
        // Coarse pair t stands for angle 1024 t and the fine pairs for 1 to 1024, so their
        // products reach angles 1 to n / 4. Pair 0 is (1, 0) and leaves the first run's fine
        // twiddles as they are.
        for (std::int64_t t = 0; t < n / 4096; ++t, out += 2)
        {
            float c = 0.0f;
            float s = 0.0f;
            reader.read(kFinePairs * t * stride, c, s);
            out[0] = c;
            out[1] = SineReader::negate(s);
        }
    }
    return alignUp32(out);
}
} // namespace

KernelStatus realFftQuerySizes_sse3(int iOrder, int iFlag, int /*iHint*/, int* piTablesBytes, int* piInitBytes,
                                    int* piWorkBytes)
{
    if (iOrder < 0 || iOrder > kLastOrder + 1)
        return kernelBadFftOrder;
    if (piTablesBytes == nullptr || piInitBytes == nullptr || piWorkBytes == nullptr)
        return kernelNullPointer;
    if (!isScalingFlag(iFlag))
        return kernelBadFftFlag;
    // Order 30 passes the first range check, so a null pointer or a bad flag given with it is
    // reported before the order is.
    if (iOrder > kLastOrder)
        return kernelBadFftOrder;
    if (iOrder <= kLastHandlerOrder)
    {
        *piTablesBytes = kHeaderOnlyTablesBytes;
        *piInitBytes = 0;
        *piWorkBytes = 0;
        return kernelOk;
    }

    const std::int64_t n = std::int64_t{1} << iOrder;
    const std::int64_t m = n / 2;
    std::int64_t before = 0; // the tables before the split steps' two
    std::int64_t work = 0;
    if (iOrder >= kFirstLargeOrder)
    {
        int tables = 0;
        int init = 0;
        int large = 0;
        realFftLargeSizes_sse3(iOrder - 1, &tables, &init, &large);
        before = tables;
        work = large;
    }
    else if (iOrder >= kFirstRadixOrder)
    {
        // Order 7 has m = 64: 520 bytes round up to 544 for the twiddles and 68 to 96 for the
        // index.
        before = roundUp32(8 * m + 8) + roundUp32(m + 4); // radix twiddles and index
        work = 8 * m;
    }
    *piTablesBytes = static_cast<int>(before + 2 * splitTableBytes(iOrder) + 192);
    *piInitBytes = iOrder > kStaticSineOrder ? static_cast<int>(roundUp32(n + 4) + 32) : 0;
    *piWorkBytes = work > 0 ? static_cast<int>(work + 32) : 0;
    return kernelOk;
}

KernelStatus realFftSetup_sse3(RealFftTables** ppTables, int iOrder, int iFlag, int iHint, std::uint8_t* pTablesMem,
                               std::uint8_t* pInitMem)
{
    if (ppTables == nullptr)
        return kernelNullPointer;
    if (iOrder < 0 || iOrder > kLastOrder)
        return kernelBadFftOrder;
    if (pTablesMem == nullptr)
        return kernelNullPointer;

    // The record can start up to 31 bytes into the caller's memory, so the address handed back in
    // *ppTables may differ from pTablesMem, and the caller has to keep pTablesMem to release the
    // block.
    auto* record = reinterpret_cast<RealFftTables*>(alignUp32(pTablesMem));
    // Pointers to tables an order does not have stay null through this clearing, such as
    // pRadixTwiddles at orders 5 and 6.
    setZeroBytes_sse3(record, static_cast<int>(kHeaderBytes));
    record->iOrder = iOrder;
    record->iHint = iHint;
    record->iReserved = 0;
    if (const KernelStatus status = writeRecordScaling(record, iOrder, iFlag); status != kernelOk)
        return status;

    if (iOrder > kLastHandlerOrder)
    {
        const float* S = quarterSineTable;
        int T = kStaticSineOrder;
        if (iOrder > kStaticSineOrder)
        {
            if (pInitMem == nullptr)
                return kernelNullPointer;
            float* built = alignUp32(reinterpret_cast<float*>(pInitMem));
            buildQuarterSineTable_sse3(iOrder, built);
            S = built;
            T = iOrder;
        }

        auto* behindHeader = reinterpret_cast<std::uint8_t*>(record) + kHeaderBytes;
        // Orders 5 and 6 keep this value, so their split tables start at the first 32-byte
        // boundary behind the header; larger orders move it past their own tables.
        float* next = alignUp32(reinterpret_cast<float*>(behindHeader));
        if (iOrder >= kFirstRadixOrder)
        {
            const int m = iOrder - 1;
            // The bit-reversal data follows the header at byte 136 without padding, which is 8
            // bytes past a 32-byte boundary.
            record->pBitReversal = reinterpret_cast<std::int32_t*>(behindHeader);
            if (iOrder >= kFirstLargeOrder)
            {
                next = static_cast<float*>(setupLargeOrder_sse3(record, m, S, T, record->pBitReversal));
            }
            else
            {
                record->pRadixTwiddles = reinterpret_cast<float*>(buildBitReversalIndex(m, record->pBitReversal));
                next = buildRadixTwiddles_sse3(m, S, T, record->pRadixTwiddles);
                // Eight bytes for each of the 2^m complex points, the same amount the query
                // reports before its alignment slack.
                record->iWorkBytes = static_cast<std::int32_t>(std::int64_t{8} << m);
            }
        }
        record->pPostTwiddles = next;
        // The forward builder returns the aligned end of its table, which is where the inverse
        // table begins; nothing follows that one, so its end is dropped.
        record->pPreTwiddles = buildForwardPostTwiddles_sse3(iOrder, S, T, record->pPostTwiddles);
        buildInversePreTwiddles_sse3(iOrder, S, T, record->pPreTwiddles);
    }

    record->iId = realFftTablesId;
    *ppTables = record;
    return kernelOk;
}

KernelStatus setZeroBytes_sse3(void* pDst, int iBytes)
{
    if (pDst == nullptr)
        return kernelNullPointer;
    if (iBytes <= 0)
        return kernelBadLength;
    setZeroKernel_sse3(pDst, iBytes);
    return kernelOk;
}

// Switching from sine to cosine at N/8 keeps the argument within pi/4 and makes the last entry
// cos(0), exactly 1. For N = 2048, entry 257 is the cosine of 255 steps. The N/4 + 1 floats are
// the n + 4 bytes the query counts as init memory.
float* buildQuarterSineTable_sse3(int order, float* dst)
{
    const std::int64_t n = std::int64_t{1} << order;
    const double step = 6.283185307179586 / static_cast<double>(n);
    for (std::int64_t k = 0; k <= n / 8; ++k)
        dst[k] = static_cast<float>(std::sin(static_cast<double>(k) * step));
    for (std::int64_t k = n / 8 + 1; k <= n / 4; ++k)
        dst[k] = static_cast<float>(std::cos(static_cast<double>(n / 4 - k) * step));
    return alignUp32(dst + n / 4 + 1);
}

float* buildForwardPostTwiddles_sse3(int order, const float* S, int T, float* dst)
{
    return buildSplitTable(SplitTable::forward, order, S, T, dst);
}

float* buildInversePreTwiddles_sse3(int order, const float* S, int T, float* dst)
{
    return buildSplitTable(SplitTable::inverse, order, S, T, dst);
}
