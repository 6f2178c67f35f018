// The real FFT of the orders that recurse through a second level: the AVX
// set's 28 and 29, the SSE4 set's 27 and 29, the SSE3 set's 26 and 29; the
// transforms against FFTW in single precision (in place on a copy) and by
// round trip, and the set-up of orders 25 to 29. Each order's input and
// reference are computed once for every kernel set's transforms (order 29
// takes about 8 GB in all), so the program runs alone and only in the
// release tree.

#include "kernels/avx/RealFftSetup.h"
#include "kernels/avx/RealFftTransforms.h"
#include "kernels/sse3/RealFftSetup.h"
#include "kernels/sse3/RealFftTransforms.h"
#include "kernels/sse4/RealFftSetup.h"
#include "kernels/sse4/RealFftTransforms.h"

#include "tests/kernels/FftwReference.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <random>

namespace realFftLargestOrdersTest
{
namespace
{
using fftwReference::withinBound;
using realFftTest::errorBound;

// Page-aligned memory, left unwritten and in transparent huge pages where
// the system offers them: faulting gigabytes in 4 KB pages, and zeroing
// them before they are written, would take most of the run.
class HugeBlock
{
public:
    explicit HugeBlock(std::size_t bytes) : m_bytes(bytes)
    {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        madvise(p, bytes, MADV_HUGEPAGE);
        m_data = static_cast<std::uint8_t*>(p);
    }
    ~HugeBlock() { munmap(m_data, m_bytes); }

    HugeBlock(const HugeBlock&) = delete;
    HugeBlock& operator=(const HugeBlock&) = delete;

    std::uint8_t* bytes() const { return m_data; }
    float* floats() const { return reinterpret_cast<float*>(m_data); }

private:
    std::size_t m_bytes;
    std::uint8_t* m_data;
};

// A record of a set (the AVX set unless named) in memory of the queried
// sizes, with its work buffer.
struct SetRecord
{
    using QuerySizes = KernelStatus (*)(int, int, int, int*, int*, int*);
    using Setup = KernelStatus (*)(RealFftTables**, int, int, int, std::uint8_t*, std::uint8_t*);

    explicit SetRecord(int order) : SetRecord(realFftQuerySizes_avx, realFftSetup_avx, order) {}

    SetRecord(QuerySizes querySizes, Setup setup, int order)
    {
        int tablesBytes = 0;
        int initBytes = 0;
        int workBytes = 0;
        status = querySizes(order, fftScaleNone, 1, &tablesBytes, &initBytes, &workBytes);
        if (status != kernelOk)
            return;
        tables = std::make_unique<HugeBlock>(static_cast<std::size_t>(tablesBytes));
        work = std::make_unique<HugeBlock>(static_cast<std::size_t>(workBytes));
        queriedWorkBytes = workBytes;
        const HugeBlock init(static_cast<std::size_t>(initBytes));
        status = setup(&record, order, fftScaleNone, 1, tables->bytes(), init.bytes());
    }

    KernelStatus status = kernelOk;
    RealFftTables* record = nullptr;
    int queriedWorkBytes = 0;
    std::unique_ptr<HugeBlock> tables;
    std::unique_ptr<HugeBlock> work;
};

// One order's random signal and its single-precision spectrum, for the whole
// suite.
struct LargestOrderData
{
    explicit LargestOrderData(int order)
        : n(std::size_t{1} << order), signal(n * sizeof(float)), spectrum((n + 2) * sizeof(float))
    {
        std::mt19937 rng(2900u + static_cast<unsigned>(order));
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (std::size_t i = 0; i < n; ++i)
            signal.floats()[i] = dist(rng);
        fftwReference::packedSpectrumSingle(signal.floats(), n, spectrum.floats());
    }

    std::size_t n;
    HugeBlock signal;
    HugeBlock spectrum;
};

// The AVX set's cases skip on a processor without it; the data are there
// for every set.
template <int Order>
class LargestOrder : public KernelTest
{
protected:
    static void SetUpTestSuite() { s_data = std::make_unique<LargestOrderData>(Order); }
    static void TearDownTestSuite() { s_data.reset(); }

    static const LargestOrderData& data() { return *s_data; }
    static constexpr int kOrder = Order;

private:
    static inline std::unique_ptr<LargestOrderData> s_data;
};

using RealFftOrder26 = LargestOrder<26>;
using RealFftOrder27 = LargestOrder<27>;
using RealFftOrder28 = LargestOrder<28>;
using RealFftOrder29 = LargestOrder<29>;

SetRecord sse3Record(int order)
{
    return SetRecord(realFftQuerySizes_sse3, realFftSetup_sse3, order);
}

SetRecord sse4Record(int order)
{
    return SetRecord(realFftQuerySizes_sse4, realFftSetup_sse4, order);
}

// One set's transforms, as the checks below call them.
using Transform = KernelStatus (*)(const float*, float*, const RealFftTables*, std::uint8_t*);

// Out of place, the result 4 bytes off the 32-byte grid: forward against the
// reference, the inverse of the forward and of the reference against N x.
void checkOutOfPlace(const LargestOrderData& d, double bound, const SetRecord& set, Transform forward,
                     Transform inverse)
{
    ASSERT_EQ(set.status, kernelOk);
    const HugeBlock spectrum(d.n * sizeof(float));
    const HugeBlock back((d.n + 1) * sizeof(float));
    float* backData = back.floats() + 1;
    ASSERT_EQ(forward(d.signal.floats(), spectrum.floats(), set.record, set.work->bytes()), kernelOk);
    EXPECT_TRUE(withinBound(spectrum.floats(), d.spectrum.floats(), d.n, bound));
    ASSERT_EQ(inverse(spectrum.floats(), backData, set.record, set.work->bytes()), kernelOk);
    EXPECT_TRUE(withinBound(backData, d.signal.floats(), d.n, 2 * bound, static_cast<double>(d.n)));
    ASSERT_EQ(inverse(d.spectrum.floats(), backData, set.record, set.work->bytes()), kernelOk);
    EXPECT_TRUE(withinBound(backData, d.signal.floats(), d.n, bound, static_cast<double>(d.n)));
}

// In place: the forward, its inverse, then the inverse of the reference.
void checkInPlace(const LargestOrderData& d, double bound, const SetRecord& set, Transform forward, Transform inverse)
{
    ASSERT_EQ(set.status, kernelOk);
    const HugeBlock buffer(d.n * sizeof(float));
    float* x = buffer.floats();
    std::memcpy(x, d.signal.floats(), d.n * sizeof(float));
    ASSERT_EQ(forward(x, x, set.record, set.work->bytes()), kernelOk);
    EXPECT_TRUE(withinBound(x, d.spectrum.floats(), d.n, bound));
    ASSERT_EQ(inverse(x, x, set.record, set.work->bytes()), kernelOk);
    EXPECT_TRUE(withinBound(x, d.signal.floats(), d.n, 2 * bound, static_cast<double>(d.n)));
    std::memcpy(x, d.spectrum.floats(), d.n * sizeof(float));
    ASSERT_EQ(inverse(x, x, set.record, set.work->bytes()), kernelOk);
    EXPECT_TRUE(withinBound(x, d.signal.floats(), d.n, bound, static_cast<double>(d.n)));
}

class RealFftLargestOrdersSetUp : public AvxKernelTest
{
};

// The levels: one from order 20 to 27, two (apLevelTwiddles[1] set) for 28
// and 29.
TEST_F(RealFftLargestOrdersSetUp, AvxLevelsOfOrders25To29)
{
    for (int order = 25; order <= 29; ++order)
    {
        SCOPED_TRACE(order);
        const SetRecord avx(order);
        ASSERT_EQ(avx.status, kernelOk);
        const RealFftTables& r = *avx.record;
        EXPECT_EQ(r.iId, realFftTablesId);
        EXPECT_NE(r.apLevelTwiddles[0], nullptr);
        EXPECT_EQ(r.apLevelTwiddles[1] != nullptr, order >= 28);
        if (order >= 28)
        {
            EXPECT_LT(r.apLevelTwiddles[1], r.apLevelTwiddles[0]); // built from the innermost level outwards
        }
        EXPECT_EQ(r.apLevelTwiddles[2], nullptr);
        EXPECT_EQ(r.iWorkBytes + 32, avx.queriedWorkBytes);
    }
}

// The AVX set out of place at order 28.
TEST_F(RealFftOrder28, AvxOutOfPlace)
{
    if (!avxAvailable())
        GTEST_SKIP() << "this processor does not run the AVX level";
    checkOutOfPlace(data(), errorBound(kOrder), SetRecord(kOrder), realFftForward_avx, realFftInverse_avx);
}

// The AVX set in place at order 29.
TEST_F(RealFftOrder29, AvxInPlace)
{
    if (!avxAvailable())
        GTEST_SKIP() << "this processor does not run the AVX level";
    checkInPlace(data(), errorBound(kOrder), SetRecord(kOrder), realFftForward_avx, realFftInverse_avx);
}
// The SSE3 set's two levels from order 26 (apLevelTwiddles[1] the inner
// one, built first); the work area the query reports.
TEST(RealFftLargestOrdersSetUpSse3, LevelsOfOrders26To29)
{
    for (int order = 26; order <= 29; ++order)
    {
        SCOPED_TRACE(order);
        const SetRecord sse3 = sse3Record(order);
        ASSERT_EQ(sse3.status, kernelOk);
        const RealFftTables& r = *sse3.record;
        EXPECT_EQ(r.iId, realFftTablesId);
        ASSERT_NE(r.apLevelTwiddles[0], nullptr);
        ASSERT_NE(r.apLevelTwiddles[1], nullptr);
        EXPECT_LT(r.apLevelTwiddles[1], r.apLevelTwiddles[0]);
        EXPECT_EQ(r.apLevelTwiddles[2], nullptr);
        EXPECT_EQ(r.iWorkBytes + 32, sse3.queriedWorkBytes);
    }
}

// The SSE3 set out of place at its first two-level order.
TEST_F(RealFftOrder26, Sse3OutOfPlace)
{
    checkOutOfPlace(data(), errorBound(kOrder), sse3Record(kOrder), realFftForward_sse3, realFftInverse_sse3);
}

// The SSE3 set in place at order 29.
TEST_F(RealFftOrder29, Sse3InPlace)
{
    checkInPlace(data(), errorBound(kOrder), sse3Record(kOrder), realFftForward_sse3, realFftInverse_sse3);
}

// The SSE4 set's two levels from order 27 (apLevelTwiddles[1] the inner
// one, built first), one at 26; the work area the query reports.
TEST(RealFftLargestOrdersSetUpSse4, LevelsOfOrders26To29)
{
    for (int order = 26; order <= 29; ++order)
    {
        SCOPED_TRACE(order);
        const SetRecord sse4 = sse4Record(order);
        ASSERT_EQ(sse4.status, kernelOk);
        const RealFftTables& r = *sse4.record;
        EXPECT_EQ(r.iId, realFftTablesId);
        ASSERT_NE(r.apLevelTwiddles[0], nullptr);
        EXPECT_EQ(r.apLevelTwiddles[1] != nullptr, order >= 27);
        if (order >= 27)
        {
            EXPECT_LT(r.apLevelTwiddles[1], r.apLevelTwiddles[0]);
        }
        EXPECT_EQ(r.apLevelTwiddles[2], nullptr);
        EXPECT_EQ(r.iWorkBytes + 32, sse4.queriedWorkBytes);
    }
}

// The SSE4 set out of place at its first two-level order.
TEST_F(RealFftOrder27, Sse4OutOfPlace)
{
    if (!sse4Available())
        GTEST_SKIP() << "this processor does not run the SSE4 level";
    checkOutOfPlace(data(), errorBound(kOrder), sse4Record(kOrder), realFftForward_sse4, realFftInverse_sse4);
}

// The SSE4 set in place at order 29.
TEST_F(RealFftOrder29, Sse4InPlace)
{
    if (!sse4Available())
        GTEST_SKIP() << "this processor does not run the SSE4 level";
    checkInPlace(data(), errorBound(kOrder), sse4Record(kOrder), realFftForward_sse4, realFftInverse_sse4);
}
} // namespace
} // namespace realFftLargestOrdersTest
