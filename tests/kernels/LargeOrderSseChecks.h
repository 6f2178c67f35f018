#pragma once

#include "kernels/common/RealFftTables.h"
#include "tests/kernels/FftwReference.h"
#include "tests/kernels/LargeOrderTestSupport.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/CountingKernelMemoryHooks.h"
#include "tests/kernels/support/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// The checks the SSE sets' large-order tests share (their cache-blocked
// complex FFTs leave 4-blocks between the leaves and the last pass), each
// given one set's entry points; the orders and the facts of each set's
// plan stay with its own test.
namespace largeOrderSseChecks
{
using Transform = KernelStatus (*)(const float*, float*, const RealFftTables*, std::uint8_t*);
using Level = void (*)(const RealFftTables*, float*, int, int, float*);

struct SseRealFft
{
    realFftTest::Record::QuerySizes querySizes;
    realFftTest::Record::Setup setup;
    Transform forward;
    Transform inverse;
    Level levelForward;
    Level levelInverse;
};

inline realFftTest::Record recordOf(const SseRealFft& fft, int order, int flag = fftScaleNone)
{
    return realFftTest::Record(fft.querySizes, fft.setup, order, flag);
}

// One transform out of place from a source `srcOffset` bytes past a 32-byte
// boundary to a destination `dstOffset` past one, with a work area of the
// queried size; the source must come back unchanged.
inline std::vector<float> runOutOfPlace(Transform transform, const realFftTest::Record& record,
                                        const std::vector<float>& input, std::size_t srcOffset = 0,
                                        std::size_t dstOffset = 0)
{
    realFftTest::AlignedFloats src(input.size(), srcOffset);
    realFftTest::AlignedFloats dst(input.size(), dstOffset);
    std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes));
    src.assign(input);
    EXPECT_EQ(transform(src.data(), dst.data(), record.get(), work.data()), kernelOk);
    EXPECT_TRUE(realFftTest::sameBits(src.values(), input)) << "source written";
    return dst.values();
}

inline std::vector<float> runInPlace(Transform transform, const realFftTest::Record& record,
                                     const std::vector<float>& input)
{
    realFftTest::AlignedFloats data(input.size());
    std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes));
    data.assign(input);
    EXPECT_EQ(transform(data.data(), data.data(), record.get(), work.data()), kernelOk);
    return data.values();
}

// Forward against FFTW, the inverse of FFTW's spectrum against N x, the round
// trip; out of place from a source 4 bytes past a 16-byte boundary and in
// place, with the same bits.
inline void checkAgainstFftwAndByRoundTrip(const SseRealFft& fft, int order, unsigned seed)
{
    using fftwReference::withinBound;
    const std::size_t n = std::size_t{1} << order;
    const double bound = realFftTest::errorBound(order);
    const realFftTest::Record record = recordOf(fft, order);
    ASSERT_EQ(record.status, kernelOk);
    const std::vector<float> x = realFftTest::randomValues(n, seed);
    const std::vector<double> reference = fftwReference::packedSpectrum(x.data(), n);

    const std::vector<float> spectrum = runOutOfPlace(fft.forward, record, x, 4);
    EXPECT_TRUE(withinBound(spectrum, reference, bound));
    const std::vector<float> back = runOutOfPlace(fft.inverse, record, spectrum, 4);
    EXPECT_TRUE(withinBound(back, x, 2 * bound, static_cast<double>(n)));
    const std::vector<float> fromReference(reference.begin(), reference.end());
    EXPECT_TRUE(withinBound(runOutOfPlace(fft.inverse, record, fromReference), x, bound, static_cast<double>(n)));

    EXPECT_TRUE(realFftTest::sameBits(runInPlace(fft.forward, record, x), spectrum)) << "forward in place";
    EXPECT_TRUE(realFftTest::sameBits(runInPlace(fft.inverse, record, spectrum), back)) << "inverse in place";
}

// Every scaling: the round trip returns x (N x unscaled); the scaled forward
// is the unscaled one times 1/N or 1/sqrt(N), each inner transform scaled
// once; a destination 4 bytes off the grid and a work area acquired for the
// call give the same bits.
inline void checkEveryFlagAndPlacement(const SseRealFft& fft, int order, unsigned seed)
{
    using fftwReference::withinBound;
    const std::size_t n = std::size_t{1} << order;
    const double bound = realFftTest::errorBound(order);
    const std::vector<float> x = realFftTest::randomValues(n, seed);
    const realFftTest::Record unscaled = recordOf(fft, order);
    ASSERT_EQ(unscaled.status, kernelOk);
    const std::vector<float> unscaledSpectrum = runOutOfPlace(fft.forward, unscaled, x);

    for (int flag : {fftScaleForward, fftScaleInverse, fftScaleBothSqrt, fftScaleNone})
    {
        SCOPED_TRACE(flag);
        const realFftTest::Record record = recordOf(fft, order, flag);
        ASSERT_EQ(record.status, kernelOk);
        const std::vector<float> spectrum = runOutOfPlace(fft.forward, record, x);
        const std::vector<float> back = runOutOfPlace(fft.inverse, record, spectrum);
        EXPECT_TRUE(withinBound(back, x, 2 * bound, flag == fftScaleNone ? static_cast<double>(n) : 1.0));
        const double forwardFactor = flag == fftScaleForward    ? 1.0 / static_cast<double>(n)
                                     : flag == fftScaleBothSqrt ? 1.0 / std::sqrt(static_cast<double>(n))
                                                                : 1.0;
        EXPECT_TRUE(withinBound(spectrum, unscaledSpectrum, bound, forwardFactor));

        for (bool isInverse : {false, true})
        {
            SCOPED_TRACE(isInverse ? "inverse" : "forward");
            const Transform transform = isInverse ? fft.inverse : fft.forward;
            const std::vector<float>& in = isInverse ? spectrum : x;
            const std::vector<float>& expected = isInverse ? back : spectrum;
            EXPECT_TRUE(realFftTest::sameBits(runOutOfPlace(transform, record, in, 0, 4), expected))
                << "destination 4 bytes off";

            realFftTest::AlignedFloats data(n);
            data.assign(in);
            const CountingKernelMemoryHooks hooks;
            EXPECT_EQ(transform(data.data(), data.data(), record.get(), nullptr), kernelOk);
            EXPECT_EQ(hooks.allocations(), 1);
            EXPECT_EQ(hooks.releases(), 1);
            EXPECT_TRUE(realFftTest::sameBits(data.values(), expected)) << "in place";
        }
    }
}

// An inner level of complex order k at depth 1, as the two-level orders run
// it: a record of real order k + 1 whose depth-0 table moves to depth 1 (its
// innermost radix twiddles are those of the level). Bit-reversed input, the
// result left in 4-blocks.
inline void checkInnerLevel(const SseRealFft& fft, int k, unsigned seed)
{
    const realFftTest::Record record = recordOf(fft, k + 1);
    ASSERT_EQ(record.status, kernelOk);
    RealFftTables deeper = *record.get();
    deeper.apLevelTwiddles[1] = deeper.apLevelTwiddles[0];
    deeper.apLevelTwiddles[0] = nullptr;
    const std::size_t points = std::size_t{1} << k;
    const std::vector<float> input = realFftTest::randomValues(2 * points, seed);
    realFftTest::AlignedFloats work(static_cast<std::size_t>(deeper.iWorkBytes) / sizeof(float));
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        realFftTest::AlignedFloats data(2 * points);
        data.assign(largeOrderTest::bitReversed(input, k));
        (sign < 0 ? fft.levelForward : fft.levelInverse)(&deeper, data.data(), k, 1, work.data());
        EXPECT_TRUE(fftwReference::withinBound(largeOrderTest::fromBlocksOf(data.values(), 4),
                                               fftwReference::complexDft(input.data(), points, sign),
                                               realFftTest::errorBound(k)));
    }
}

// Where a one-level large order's set-up puts its tables, as its set plans
// it.
struct OneLevelLayout
{
    std::vector<std::int32_t> bitReversal; // the data expected behind the header
    int leafOrder;                         // the innermost radix table's complex order
    int workBytes;                         // the record's iWorkBytes
    std::int64_t postTableFloats;          // the forward split table's floats
};

// Tables and init memory of exactly the queried sizes at each offset from a
// 32-byte boundary, each ending at an inaccessible page; the bit-reversal
// data right behind the header, the leaf radix twiddles at the first
// boundary behind them, then the level and the split tables, each behind the
// space reserved for the one before; the work size.
inline void checkOneLevelFitAtEveryOffset(realFftTest::Record::QuerySizes querySizes, realFftTest::Record::Setup setup,
                                          int order, const OneLevelLayout& layout)
{
    const int m = order - 1;
    int tablesBytes = 0;
    int initBytes = 0;
    int workBytes = 0;
    ASSERT_EQ(querySizes(order, fftScaleNone, 1, &tablesBytes, &initBytes, &workBytes), kernelOk);
    for (std::size_t offset = 0; offset < 32; ++offset)
    {
        SCOPED_TRACE(offset);
        GuardedBuffer tables(static_cast<std::size_t>(tablesBytes), offset);
        GuardedBuffer init(static_cast<std::size_t>(initBytes), (5 * offset + 11) % 32);
        RealFftTables* record = nullptr;
        ASSERT_EQ(setup(&record, order, fftScaleNone, 1, tables.as<std::uint8_t>(), init.as<std::uint8_t>()), kernelOk);
        EXPECT_TRUE(tables.guardsIntact());
        EXPECT_TRUE(init.guardsIntact());

        const RealFftTables& r = *record;
        EXPECT_EQ(r.iId, realFftTablesId);
        EXPECT_EQ(r.iWorkBytes, layout.workBytes);
        EXPECT_EQ(r.iWorkBytes + 32, workBytes);
        const auto* start = reinterpret_cast<const std::uint8_t*>(record);
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(r.pBitReversal), start + sizeof(RealFftTables));
        EXPECT_EQ(
            std::memcmp(r.pBitReversal, layout.bitReversal.data(), layout.bitReversal.size() * sizeof(std::int32_t)),
            0);
        const std::uintptr_t dataEnd = reinterpret_cast<std::uintptr_t>(r.pBitReversal + layout.bitReversal.size());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r.pRadixTwiddles), (dataEnd + 31) & ~std::uintptr_t{31});
        EXPECT_EQ(r.apLevelTwiddles[0], r.pRadixTwiddles + (std::int64_t{2} << layout.leafOrder));
        EXPECT_EQ(r.apLevelTwiddles[1], nullptr);
        EXPECT_EQ(r.apLevelTwiddles[2], nullptr);
        EXPECT_EQ(r.pPostTwiddles, r.apLevelTwiddles[0] + (std::int64_t{1} << m));
        EXPECT_EQ(r.pPreTwiddles, r.pPostTwiddles + layout.postTableFloats);
    }
}

// A large order's set-up that stops at the missing init memory leaves a
// header without the identifier, which the transforms refuse, and no record.
inline void checkFailedSetUpLeavesNoUsableRecord(realFftTest::Record::Setup setup, Transform forward, Transform inverse)
{
    std::vector<std::uint8_t> tables(4096, 0xAB);
    RealFftTables unwritten{};
    RealFftTables* record = &unwritten;
    EXPECT_EQ(setup(&record, 21, fftScaleForward, 1, tables.data(), nullptr), kernelNullPointer);
    EXPECT_EQ(record, &unwritten);
    const auto address = reinterpret_cast<std::uintptr_t>(tables.data());
    const auto* header = reinterpret_cast<const RealFftTables*>(tables.data() + ((32 - (address & 31)) & 31));
    EXPECT_EQ(header->iId, 0);
    EXPECT_EQ(header->iOrder, 21);
    realFftTest::AlignedFloats data(64);
    EXPECT_EQ(forward(data.data(), data.data(), header, nullptr), kernelTablesMismatch);
    EXPECT_EQ(inverse(data.data(), data.data(), header, nullptr), kernelTablesMismatch);
}

// Orders 24 and 25 keep one level; the two-level orders' set-up is a test of
// the large-order program (kernels.large), which has the memory. The work
// size is the leaf transform's or the set's floor, whichever is larger.
inline void checkOneLevelUpToOrder25(const SseRealFft& fft, int workFloor)
{
    for (int order : {24, 25})
    {
        SCOPED_TRACE(order);
        const realFftTest::Record record = recordOf(fft, order);
        ASSERT_EQ(record.status, kernelOk);
        EXPECT_NE(record.get()->apLevelTwiddles[0], nullptr);
        EXPECT_EQ(record.get()->apLevelTwiddles[1], nullptr);
        EXPECT_EQ(record.get()->apLevelTwiddles[2], nullptr);
        EXPECT_EQ(record.get()->iWorkBytes, std::max(8 << (order - 9), workFloor));
    }
}
} // namespace largeOrderSseChecks
