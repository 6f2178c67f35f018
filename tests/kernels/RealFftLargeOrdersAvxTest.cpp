// The AVX real FFT of orders 20 to 24 (the cache-organised large-order
// path): the set-up's fit, header and level tables, the transforms against
// FFTW in double precision with every scaling and placement, and one
// recursion level on its own, as orders 28 and 29 use it.

#include "kernels/avx/ComplexFftLarge.h"
#include "kernels/avx/RealFftSetup.h"
#include "kernels/avx/RealFftTransforms.h"

#include "kernels/common/LargeBitReversal.h"
#include "tests/kernels/FftwReference.h"
#include "tests/kernels/IndependentSine.h"
#include "tests/kernels/LargeOrderTestSupport.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/CountingKernelMemoryHooks.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace realFftLargeOrdersAvxTest
{
namespace
{
using fftwReference::withinBound;
using largeOrderTest::bitReversed;
using largeOrderTest::fromBlocks;
using realFftTest::AlignedFloats;
using realFftTest::errorBound;
using realFftTest::randomValues;
using realFftTest::Record;
using realFftTest::sameBits;

class RealFftLargeOrdersAvxTest : public AvxKernelTest
{
};

class RealFftLargeOrderTransformsAvxTest : public AvxKernelParamTest<int>
{
};

using Transform = KernelStatus (*)(const float*, float*, const RealFftTables*, std::uint8_t*);

// One transform out of place, the destination `offset` bytes past a 32-byte
// boundary, with a work buffer of the queried size.
std::vector<float> run(Transform transform, const Record& record, const std::vector<float>& input,
                       std::size_t offset = 0)
{
    AlignedFloats src(input.size());
    AlignedFloats dst(input.size(), offset);
    std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes));
    src.assign(input);
    EXPECT_EQ(transform(src.data(), dst.data(), record.get(), work.data()), kernelOk);
    EXPECT_TRUE(sameBits(src.values(), input));
    return dst.values();
}

std::vector<float> toFloats(const std::vector<double>& values)
{
    return std::vector<float>(values.begin(), values.end());
}

// Tables and init memory of exactly the queried sizes at each offset from a
// 32-byte boundary, ending at an inaccessible page; the header of the large
// orders.
TEST_F(RealFftLargeOrdersAvxTest, SetUpFitsTheQueriedSizesAtAnyAlignment)
{
    for (int order = 20; order <= 23; ++order)
    {
        SCOPED_TRACE(order);
        int tablesBytes = 0;
        int initBytes = 0;
        int workBytes = 0;
        ASSERT_EQ(realFftQuerySizes_avx(order, 8, 1, &tablesBytes, &initBytes, &workBytes), kernelOk);
        const int m = order - 1;
        const int leafOrder = m - (m <= 22 ? 4 : 8);
        const int slabBytes = 8 << (m <= 22 ? 10 : 14);
        const int expectedWork = std::max({8 << leafOrder, slabBytes, 65536});
        for (std::size_t offset = 0; offset < 32; ++offset)
        {
            SCOPED_TRACE(offset);
            GuardedBuffer tables(static_cast<std::size_t>(tablesBytes), offset);
            GuardedBuffer init(static_cast<std::size_t>(initBytes), 31 - offset);
            RealFftTables* record = nullptr;
            ASSERT_EQ(realFftSetup_avx(&record, order, 8, 1, tables.as<std::uint8_t>(), init.as<std::uint8_t>()),
                      kernelOk);
            EXPECT_TRUE(tables.guardsIntact());
            EXPECT_TRUE(init.guardsIntact());

            const RealFftTables& r = *record;
            EXPECT_EQ(r.iId, realFftTablesId);
            EXPECT_EQ(r.iWorkBytes, expectedWork);
            EXPECT_EQ(r.iWorkBytes + 32, workBytes);
            EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(r.pBitReversal),
                      reinterpret_cast<const std::uint8_t*>(record) + sizeof(RealFftTables));
            EXPECT_NE(r.apLevelTwiddles[0], nullptr);
            EXPECT_EQ(r.apLevelTwiddles[1], nullptr);
            EXPECT_EQ(r.apLevelTwiddles[2], nullptr);
            for (const float* table : {r.pRadixTwiddles, r.apLevelTwiddles[0], r.pPostTwiddles, r.pPreTwiddles})
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table) & 31, 0u);
            // Leaves, then the level, then the split tables, one after the
            // other.
            EXPECT_LT(reinterpret_cast<const void*>(r.pBitReversal + (1 << (m - 12)) + 1025),
                      reinterpret_cast<const void*>(r.pRadixTwiddles + 1));
            EXPECT_EQ(r.apLevelTwiddles[0], r.pRadixTwiddles + (std::int64_t{2} << leafOrder));
            EXPECT_EQ(r.pPostTwiddles, r.apLevelTwiddles[0] + (std::int64_t{2} << (m - 1)));
            if (offset == 0)
            {
                std::vector<std::int32_t> lists((std::size_t{1} << (m - 12)) + 1025);
                buildLargeBitReversal(m, 6, lists.data());
                EXPECT_EQ(std::memcmp(r.pBitReversal, lists.data(), lists.size() * sizeof(std::int32_t)), 0);
            }
        }
    }
}

// A set-up of a large order that stops at the missing init memory leaves a
// header without the identifier a transform asks for, and no record.
TEST_F(RealFftLargeOrdersAvxTest, FailedSetUpLeavesNoUsableRecord)
{
    std::vector<std::uint8_t> tables(4096, 0xAB);
    RealFftTables unwritten{};
    RealFftTables* record = &unwritten;
    EXPECT_EQ(realFftSetup_avx(&record, 20, fftScaleForward, 1, tables.data(), nullptr), kernelNullPointer);
    EXPECT_EQ(record, &unwritten);
    const auto address = reinterpret_cast<std::uintptr_t>(tables.data());
    const auto* header = reinterpret_cast<const RealFftTables*>(tables.data() + ((32 - (address & 31)) & 31));
    EXPECT_EQ(header->iId, 0);
    EXPECT_EQ(header->iOrder, 20);
    AlignedFloats data(64);
    EXPECT_EQ(realFftForward_avx(data.data(), data.data(), header, nullptr), kernelTablesMismatch);
}

// The level table read as the transform reads it: per slab of 64 columns,
// per column pass, per block of 8 leg positions p = 64 q + c standing for k =
// 64 slab + c + q D; the compressed last pass with w^k and w^2k of the first
// half of the positions.
std::vector<float> independentLevelTable(const IndependentSine& sine, int sineOrder, int order, int split)
{
    const std::int64_t leaf = std::int64_t{1} << (order - split);
    const std::int64_t resolution = std::int64_t{1} << sineOrder;
    std::vector<float> table;
    const auto push = [&](std::int64_t j, std::int64_t length, std::int64_t slab, std::int64_t p0) {
        float re[8];
        float im[8];
        for (std::int64_t i = 0; i < 8; ++i)
        {
            const std::int64_t position = p0 + i;
            const std::int64_t index = 64 * slab + position % 64 + position / 64 * leaf;
            const std::int64_t t = j * index * (resolution / length);
            re[i] = sine.cos(t);
            im[i] = 0.0f - sine.sin(t);
        }
        table.insert(table.end(), re, re + 8);
        table.insert(table.end(), im, im + 8);
    };
    for (std::int64_t slab = 0; slab < leaf / 64; ++slab)
    {
        std::int64_t width = 64;
        for (int done = 0; done < split;)
        {
            const int left = split - done;
            const int radix = left == 2 || left == 4 || left == 6 ? 4 : 8;
            if (done + (radix == 8 ? 3 : 2) == split)
            {
                const std::int64_t length = std::int64_t{1} << order;
                for (std::int64_t p = 0; p < width / 2; p += 8)
                    for (int j = 1; j <= 2; ++j)
                        push(j, length, slab, p);
            }
            else
            {
                const std::int64_t length = radix * (width / 64) * leaf;
                for (std::int64_t p = 0; p < width; p += 8)
                    for (int j = 1; j < radix; ++j)
                        push(j, length, slab, p);
            }
            width *= radix;
            done += radix == 8 ? 3 : 2;
        }
    }
    return table;
}

TEST_F(RealFftLargeOrdersAvxTest, LevelTablesMatchAnIndependentReading)
{
    for (int order : {20, 24})
    {
        SCOPED_TRACE(order);
        const Record record(order);
        ASSERT_EQ(record.status, kernelOk);
        const RealFftTables& r = *record.get();
        const realFftTest::SineTable sineTable(order);
        const IndependentSine sine(sineTable.sine, order);
        const int m = order - 1;
        const int split = m <= 22 ? 4 : 8;

        const std::vector<float> level = independentLevelTable(sine, order, m, split);
        EXPECT_EQ(level.size(), (m <= 22 ? 448u : 8128u) * 2 * (std::size_t{1} << (m - split - 6)));
        EXPECT_TRUE(sameBits(std::vector<float>(r.apLevelTwiddles[0], r.apLevelTwiddles[0] + level.size()), level));

        AlignedFloats leafTable(std::size_t{2} << (m - split));
        buildRadixTwiddles_avx(m - split, sineTable.sine, order, leafTable.data());
        EXPECT_TRUE(
            sameBits(std::vector<float>(r.pRadixTwiddles, r.pRadixTwiddles + leafTable.size()), leafTable.values()));
    }
}

// Forward against FFTW, the inverse of FFTW's spectrum against N x, the round
// trip; in place the same bits as out of place. One set of buffers: at these
// sizes touching new memory is most of the run.
TEST_P(RealFftLargeOrderTransformsAvxTest, AgainstFftwAndByRoundTrip)
{
    const int order = GetParam();
    const std::size_t n = std::size_t{1} << order;
    const std::size_t bytes = n * sizeof(float);
    const double bound = errorBound(order);
    const double scale = static_cast<double>(n);
    const Record record(order);
    ASSERT_EQ(record.status, kernelOk);
    const std::vector<float> x = randomValues(n, 2000u + static_cast<unsigned>(order));
    const std::vector<double> reference = fftwReference::packedSpectrum(x.data(), n);
    AlignedFloats src(n);
    AlignedFloats dst(n);
    std::vector<std::uint8_t> work(static_cast<std::size_t>(record.workBytes));
    const auto transform = [&](Transform t, const float* in, float* out) {
        if (in != out)
            std::memcpy(src.data(), in, bytes);
        return t(in != out ? src.data() : out, out, record.get(), work.data());
    };

    ASSERT_EQ(transform(realFftForward_avx, x.data(), dst.data()), kernelOk);
    EXPECT_TRUE(withinBound(dst.data(), reference.data(), n, bound));
    const std::vector<float> spectrum = dst.values();
    ASSERT_EQ(transform(realFftInverse_avx, toFloats(reference).data(), dst.data()), kernelOk);
    EXPECT_TRUE(withinBound(dst.data(), x.data(), n, bound, scale));
    ASSERT_EQ(transform(realFftInverse_avx, spectrum.data(), dst.data()), kernelOk);
    EXPECT_TRUE(withinBound(dst.data(), x.data(), n, 2 * bound, scale));

    // In place, with the source as the data.
    std::memcpy(src.data(), x.data(), bytes);
    ASSERT_EQ(transform(realFftForward_avx, src.data(), src.data()), kernelOk);
    EXPECT_EQ(std::memcmp(src.data(), spectrum.data(), bytes), 0) << "forward in place";
    ASSERT_EQ(transform(realFftInverse_avx, src.data(), src.data()), kernelOk);
    EXPECT_EQ(std::memcmp(src.data(), dst.data(), bytes), 0) << "inverse in place";
}

// 21: the last split-4 orders' tiles out of place; 23: the first split-8
// order and the chunked copy; 24: four chunks.
INSTANTIATE_TEST_SUITE_P(Orders, RealFftLargeOrderTransformsAvxTest, ::testing::Values(20, 21, 23, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "order" + std::to_string(info.param);
                         });

// Order 20 with every scaling: in place, at a destination 4 bytes off the
// grid and with a work buffer acquired for the call, the same bits; flag 1
// is flag 8 times 1/N within the rounding of scaling each leaf block.
TEST_F(RealFftLargeOrdersAvxTest, Order20EveryFlagAndPlacement)
{
    constexpr int kOrder = 20;
    const std::size_t n = std::size_t{1} << kOrder;
    const double bound = errorBound(kOrder);
    const std::vector<float> x = randomValues(n, 2100u);
    const std::vector<double> signal(x.begin(), x.end());
    const Record unscaled(kOrder);
    ASSERT_EQ(unscaled.status, kernelOk);
    const std::vector<float> unscaledSpectrum = run(realFftForward_avx, unscaled, x);

    for (int flag : {fftScaleForward, fftScaleInverse, fftScaleBothSqrt, fftScaleNone})
    {
        SCOPED_TRACE(flag);
        const Record record(kOrder, flag);
        ASSERT_EQ(record.status, kernelOk);
        const std::vector<float> spectrum = run(realFftForward_avx, record, x);
        const std::vector<float> back = run(realFftInverse_avx, record, spectrum);
        const double roundTripScale = flag == fftScaleNone ? static_cast<double>(n) : 1.0;
        EXPECT_TRUE(withinBound(back, signal, 2 * bound, roundTripScale));
        if (flag == fftScaleForward)
        {
            EXPECT_TRUE(withinBound(spectrum, unscaledSpectrum, bound, 1.0 / static_cast<double>(n)));
        }

        for (bool isInverse : {false, true})
        {
            SCOPED_TRACE(isInverse ? "inverse" : "forward");
            const Transform transform = isInverse ? realFftInverse_avx : realFftForward_avx;
            const std::vector<float>& in = isInverse ? spectrum : x;
            const std::vector<float>& expected = isInverse ? back : spectrum;
            EXPECT_TRUE(sameBits(run(transform, record, in, 4), expected)) << "destination 4 bytes off";

            AlignedFloats data(n);
            data.assign(in);
            const CountingKernelMemoryHooks hooks;
            EXPECT_EQ(transform(data.data(), data.data(), record.get(), nullptr), kernelOk);
            EXPECT_EQ(hooks.allocations(), 1);
            EXPECT_EQ(hooks.releases(), 1);
            EXPECT_TRUE(sameBits(data.values(), expected)) << "in place";
        }
    }
}

// The recursion level of orders 28 and 29 at depth 1, on 2^19 and 2^20
// values: a record whose depth-1 table is the depth-0 table of an order-20
// (order-21) record, whose leaves are those of the level.
TEST_F(RealFftLargeOrdersAvxTest, RecursionLevelAtDepthOne)
{
    for (int order : {19, 20})
    {
        SCOPED_TRACE(order);
        const Record record(order + 1);
        ASSERT_EQ(record.status, kernelOk);
        RealFftTables deeper = *record.get();
        deeper.apLevelTwiddles[1] = deeper.apLevelTwiddles[0];
        deeper.apLevelTwiddles[0] = nullptr;
        const std::size_t points = std::size_t{1} << order;
        const std::vector<float> input = randomValues(2 * points, 2200u + static_cast<unsigned>(order));
        AlignedFloats work(static_cast<std::size_t>(deeper.iWorkBytes) / sizeof(float));
        for (int sign : {-1, 1})
        {
            SCOPED_TRACE(sign);
            AlignedFloats data(2 * points);
            data.assign(bitReversed(input, order));
            (sign < 0 ? complexFftLargeLevelForward_avx : complexFftLargeLevelInverse_avx)(&deeper, data.data(), order,
                                                                                           1, work.data());
            EXPECT_TRUE(withinBound(fromBlocks(data.values()), fftwReference::complexDft(input.data(), points, sign),
                                    errorBound(order)));
        }
    }
}
} // namespace
} // namespace realFftLargeOrdersAvxTest
