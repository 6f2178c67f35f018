// The test support must catch what it is there to catch.

#include "kernels/common/KernelMemory.h"
#include "tests/kernels/support/CountingKernelMemoryHooks.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/Sweep.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace supportTest
{
namespace
{
// Tests the kernel test helpers themselves, so that a silent helper cannot make a kernel test
// pass. The float comparison, estimate models and buffer placement are checked against values
// worked out independently. The sweep tests run small kernels through sweepAgainstOracle: a
// correct one must pass, and deliberately broken ones must raise a failure whose message contains
// a given text. The last test counts allocations through scoped hooks.
TEST(UlpDistance, CountsFloatsBetweenTwoValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case
    {
        float a;
        float b;
        std::int64_t distance;
    };
    // Both zeros are one point, so -tiny to tiny is 2 steps, not 3. A float has 23 fraction bits,
    // hence 2^23 steps from 1 to 2. Two NaNs match whatever their signs; a NaN against a number is
    // the largest distance.
    const Case cases[] = {
        {1.0f, 1.0f, 0},
        {0.0f, -0.0f, 0},
        {1.0f, std::nextafter(1.0f, 2.0f), 1},
        {-tiny, tiny, 2},
        {1.0f, 2.0f, 1 << 23},
        {std::numeric_limits<float>::max(), inf, 1},
        {nan, -nan, 0},
        {nan, 1.0f, std::numeric_limits<std::int64_t>::max()},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ulpDistance(c.a, c.b), c.distance) << c.a << " to " << c.b;
        EXPECT_EQ(ulpDistance(c.b, c.a), c.distance) << c.b << " to " << c.a;
    }
}

// The models are the processor's own estimates, so only their accuracy can
// be checked against exact arithmetic: at most 1.5 * 2^-12 relative error.
TEST(EstimateModels, AreWithinTheArchitecturalErrorBound)
{
    const double bound = 1.5 * std::ldexp(1.0, -12);
    // A factor of 1.37 rather than 2 changes the fraction bits at each step, so the estimates are
    // not tried at powers of two alone.
    for (float x = 1.0f / 1024.0f; x < 1.0e6f; x *= 1.37f)
    {
        // The product would be 1 for an exact reciprocal, so its distance from 1 is the relative
        // error. Multiplying in double keeps float rounding out of it.
        EXPECT_LE(std::abs(reciprocalEstimate(x) * static_cast<double>(x) - 1.0), bound) << x;
        EXPECT_LE(std::abs(reciprocalSqrtEstimate(x) * std::sqrt(static_cast<double>(x)) - 1.0), bound) << x;
    }
    EXPECT_EQ(reciprocalEstimate(0.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(reciprocalSqrtEstimate(0.0f), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(reciprocalSqrtEstimate(-1.0f)));
}

TEST(GuardedBuffer, PlacesTheBlockAtTheOffsetNextToThePage)
{
    for (std::size_t bytes : {0u, 1u, 3u, 64u, 4095u, 4096u, 10000u})
    {
        for (std::size_t grid : {32u, 64u})
        {
            bool touched = false;
            for (std::size_t offset = 0; offset < grid; ++offset)
            {
                const GuardedBuffer after(bytes, offset, GuardSide::after, grid);
                const auto start = reinterpret_cast<std::uintptr_t>(after.data());
                // Bytes from the block's end to the next page boundary. An end at 4064 within its
                // page gives 32; an end on the boundary gives 4096, which the outer remainder
                // turns into 0.
                const std::size_t gap = (4096 - (start + bytes) % 4096) % 4096;
                EXPECT_EQ(start % grid, offset);
                EXPECT_LT(gap, grid) << "the block must end within one grid step of the page";
                // Only an offset where offset + bytes is a multiple of the grid closes the gap:
                // for 3 bytes on a grid of 32 that is 29 alone. So the result is gathered over the
                // whole loop.
                touched = touched || gap == 0;

                const GuardedBuffer before(bytes, offset, GuardSide::before, grid);
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(before.data()) % 4096, offset);
                EXPECT_TRUE(after.guardsIntact());
                EXPECT_TRUE(before.guardsIntact());
            }
            EXPECT_TRUE(touched) << bytes << " bytes: no offset puts the end against the page";
        }
    }
}

TEST(GuardedBuffer, ReportsAWriteJustOutsideTheBlock)
{
    // The block ends at an odd address (3 + 40 = 43), short of the page, so writing byte 40
    // changes a guard byte instead of faulting.
    GuardedBuffer buffer(40, 3, GuardSide::after);
    auto* p = static_cast<unsigned char*>(buffer.data());
    // Flipping a bit alters the guard whatever it holds, and flipping it again restores it.
    p[40] ^= 1;
    EXPECT_FALSE(buffer.guardsIntact());
    p[40] ^= 1;
    EXPECT_TRUE(buffer.guardsIntact());
    p[-1] = 0;
    const ::testing::AssertionResult guards = buffer.guardsIntact();
    EXPECT_FALSE(guards);
    EXPECT_NE(std::string(guards.message()).find("1 bytes before"), std::string::npos) << guards.message();
}

TEST(GuardedBufferDeathTest, AReadPastTheEndFaultsWhereTheBlockTouchesThePage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const GuardedBuffer buffer(60, 4, GuardSide::after); // 4 + 60 bytes: no gap before the page
    // Volatile keeps the compiler from dropping a read whose value is discarded.
    const volatile unsigned char* end = static_cast<const unsigned char*>(buffer.data()) + buffer.size();
    EXPECT_DEATH((void)*end, "");
}

TEST(Sweep, CoversEveryOffsetAndSideOfEveryLength)
{
    int points = 0;
    bool sawOffAlignment = false;
    forEachSweepPoint(sweepLengths(), [&](const SweepPoint& point) {
        ++points;
        // Offsets that are not multiples of 4 put floats off their natural alignment.
        sawOffAlignment = sawOffAlignment || (point.offset % 4 != 0 && point.length > 0);
    });
    EXPECT_EQ(points, static_cast<int>(sweepLengths().size() * kSweepOffsets * 2));
    EXPECT_TRUE(sawOffAlignment);
    for (int n = 0; n <= 70; ++n)
        EXPECT_EQ(sweepLengths()[static_cast<std::size_t>(n)], n);
}

TEST(Sweep, ArraysMeetEveryRelativeAlignment)
{
    bool seen[kSweepOffsets] = {};
    for (std::size_t offset = 0; offset < kSweepOffsets; ++offset)
    {
        const SweepPoint point{1, offset, GuardSide::after};
        // Adding kSweepOffsets before subtracting keeps the unsigned difference from wrapping when
        // array 1 has the smaller offset.
        seen[(sweepArrayOffset(point, 1) + kSweepOffsets - sweepArrayOffset(point, 0)) % kSweepOffsets] = true;
    }
    for (bool s : seen)
        EXPECT_TRUE(s);
    EXPECT_EQ(sweepArrayOffset({1, 0, GuardSide::after}, 2), 0u);
}

// dst[i] += src[i], read and written through memcpy as kernels' scalar code
// must.
void addArrays(float* const* arrays, int length, int written)
{
    // Stopping at written rather than length lets a caller leave the last elements stale.
    for (int i = 0; i < written; ++i)
    {
        float a;
        float b;
        std::memcpy(&a, arrays[0] + i, sizeof a);
        std::memcpy(&b, arrays[1] + i, sizeof b);
        b += a;
        std::memcpy(arrays[1] + i, &b, sizeof b);
    }
    (void)length;
}

void addOracle(SweepValues& values, int length)
{
    for (int i = 0; i < length; ++i)
        values[1][static_cast<std::size_t>(i)] += values[0][static_cast<std::size_t>(i)];
}

// The position here is the index in both arrays and values: 0 is the source, 1 the destination.
const std::vector<SweepArray> kAddArrays = {{ArrayRole::input}, {ArrayRole::inOut}};

SweepOptions shortSweep(std::vector<int> lengths = {0, 1, 7, 33})
{
    SweepOptions options;
    options.lengths = std::move(lengths);
    return options;
}

TEST(Sweep, PassesAKernelThatMatchesItsOracle)
{
    sweepAgainstOracle(
        kAddArrays, [](float* const* arrays, int length) { addArrays(arrays, length, length); }, addOracle,
        shortSweep());
}

TEST(Sweep, CatchesAWrongResult)
{
    // The macro accepts exactly one failure, so the sweep must not report each bad point
    // separately. At length 1 nothing is added, which leaves element 0 wrong.
    EXPECT_NONFATAL_FAILURE(
        sweepAgainstOracle(
            kAddArrays,
            [](float* const* arrays, int length) { addArrays(arrays, length, length > 0 ? length - 1 : 0); }, addOracle,
            shortSweep()),
        "element 0");
}

TEST(Sweep, CatchesAWritePastTheEnd)
{
    EXPECT_NONFATAL_FAILURE(sweepAgainstOracle(
                                kAddArrays,
                                [](float* const* arrays, int length) {
                                    // The sums are right, so only the stray byte after them can
                                    // fail the sweep.
                                    addArrays(arrays, length, length);
                                    const float stray = 1.0f;
                                    std::memcpy(arrays[1] + length, &stray, 1);
                                },
                                addOracle, shortSweep({1, 7, 33})),
                            "guard byte");
}

TEST(Sweep, CatchesAnOutputLeftUnwritten)
{
    // The kernel writes nothing while the oracle expects zeros, so this holds only if the sweep
    // does not hand outputs over already zeroed.
    EXPECT_NONFATAL_FAILURE(sweepAgainstOracle(
                                {{ArrayRole::input}, {ArrayRole::output}}, [](float* const*, int) {},
                                [](SweepValues& values, int) {
                                    for (float& v : values[1])
                                        v = 0.0f;
                                },
                                shortSweep()),
                            "output array 1");
}

TEST(CountingKernelMemoryHooks, CountsAndFailsTheChosenAllocation)
{
    {
        const CountingKernelMemoryHooks hooks(2);
        void* first = kernelMalloc(100);
        void* second = kernelMalloc(100);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(second, nullptr);
        // The refused allocation still counts as an attempt, but not as a live block.
        EXPECT_EQ(hooks.allocations(), 2);
        EXPECT_EQ(hooks.live(), 1);
        kernelFree(first);
        kernelFree(second);
        // Freeing the null pointer from the failed allocation is not counted as a release.
        EXPECT_EQ(hooks.releases(), 1);
        EXPECT_EQ(hooks.live(), 0);
    }
    void* after = kernelMalloc(8); // the previous hooks are back
    EXPECT_NE(after, nullptr);
    kernelFree(after);
}
} // namespace
} // namespace supportTest
