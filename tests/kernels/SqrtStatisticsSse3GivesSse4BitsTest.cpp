// The square roots, standard deviations, extremes and lookup of other
// element types that the two SSE sets build from one source give the same
// bits, the same result and the same MXCSR in the _sse3 and _sse4 builds:
// random values with special ones mixed in, every count 1..40 and a few long
// ones, source and destination at several offsets, under several entry
// MXCSR values (rounding modes, flags raised, denormals as zero).

#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace sqrtStatisticsSse3GivesSse4BitsTest
{
// Calls each kernel of a table twice on the same source bytes, once through the sse3 descriptor
// and once through the sse4 one, and requires equal outcomes. The fixture looks up the two
// descriptors, and the table's runners bring kernels of different signatures to one call shape
// whose result is a 64-bit number. For each runner and count the test draws one source, then makes
// a guarded call per set at each offset pair and entry MXCSR. Neither set is checked against
// expected values here, so an error that both share would pass.
class SqrtStatisticsSse3GivesSse4Bits : public Sse4KernelTest
{
protected:
    void SetUp() override
    {
        Sse4KernelTest::SetUp();
        // The addresses of elements are kept beyond this loop, so kernelSets() has to refer to
        // storage that outlives the test.
        for (const KernelSetDescriptor& set : kernelSets())
        {
            if (set.name == "sse3")
                m_sse3 = &set;
            if (set.name == "sse4")
                m_sse4 = &set;
        }
        // A fatal failure in SetUp keeps googletest from running the test body, which dereferences
        // both pointers without a check.
        ASSERT_NE(m_sse3, nullptr);
        ASSERT_NE(m_sse4, nullptr);
    }

    const KernelSetDescriptor* m_sse3 = nullptr;
    const KernelSetDescriptor* m_sse4 = nullptr;
};

// The arrays of one call: the source's bytes and the destination's, each at
// its own offset within 16 bytes.
struct Call
{
    const void* src;
    void* dst;
    // Counts scalar elements, not complex values: the complex runners pass n / 2 to their kernels.
    int n;
};

// One kernel called through a set's families; its result as a number.
using Runner = std::int64_t (*)(const KernelSetDescriptor& set, const Call& call);

struct NamedRunner
{
    // More than a label: the test searches it for "Complex" and "StdDev" to leave out a count of
    // 1, so a new runner with the same need must carry one of these words.
    const char* name;
    Runner run;
    // Also selects the data: mixedBytes writes special values only for sizes 8 and 2, while 1 and
    // 4 get plain random bytes.
    std::size_t srcBytes; // per element
    std::size_t dstBytes; // per element; 0 when the result is a value
};

// Comparing bits instead of doubles lets a NaN equal the same NaN and keeps 0.0 apart from -0.0.
std::int64_t bitsOfDouble(double x)
{
    std::int64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The cast checks nothing, so T has to agree with the runner's srcBytes, from which the source is
// sized.
template <typename T>
const T* in(const Call& c)
{
    return static_cast<const T*>(c.src);
}

template <typename T>
T* out(const Call& c)
{
    return static_cast<T*>(c.dst);
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// Runner.
const NamedRunner kRunners[] = {
    {"applySqrtDouble",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         return s.doubleIntegerSqrt.applySqrtDouble(in<double>(c), out<double>(c), c.n);
     },
     8, 8},
    {"applySqrtComplexDouble",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         // An odd count drops its last scalar: n = 5 passes 2 values, and the fifth destination
         // element is outside the call.
         s.doubleIntegerSqrt.applySqrtComplexDouble(in<double>(c), out<double>(c), c.n / 2);
         return 0;
     },
     8, 8},
    {"applySqrtInt16Scaled",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         // Gathers one bit per scale factor, the first in the highest place: non-zero returns for
         // 0 and -12 alone give 64 + 1 = 65. The calls share one destination, so the bytes
         // compared later are those left after the last call, with -12.
         std::int64_t flags = 0;
         for (int sf : {0, 1, 3, -2, -3, -6, -12})
             flags = flags * 2 +
                     (s.doubleIntegerSqrt.applySqrtInt16Scaled(in<std::int16_t>(c), out<std::int16_t>(c), c.n, sf) != 0);
         return flags;
     },
     2, 2},
    {"applySqrtUInt16Scaled",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         s.doubleIntegerSqrt.applySqrtUInt16Scaled(in<std::uint16_t>(c), out<std::uint16_t>(c), c.n, -3);
         return 0;
     },
     2, 2},
    {"applySqrtInt32ToInt16Scaled",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         return s.doubleIntegerSqrt.applySqrtInt32ToInt16Scaled(in<std::int32_t>(c), out<std::int16_t>(c), c.n, 5);
     },
     4, 2},
    {"applySqrtInt64ToInt16Scaled",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         return s.doubleIntegerSqrt.applySqrtInt64ToInt16Scaled(in<std::int64_t>(c), out<std::int16_t>(c), c.n, -4);
     },
     8, 2},
    {"applySqrtComplexInt16",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         s.doubleIntegerSqrt.applySqrtComplexInt16(in<std::int16_t>(c), out<std::int16_t>(c), c.n / 2);
         return 0;
     },
     2, 2},
    {"applySqrtComplexInt16Scaled",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         s.doubleIntegerSqrt.applySqrtComplexInt16Scaled(in<std::int16_t>(c), out<std::int16_t>(c), c.n / 2, -3);
         return 0;
     },
     2, 2},
    {"applySqrtComplexInt16ScaledClamped",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         s.doubleIntegerSqrt.applySqrtComplexInt16ScaledClamped(in<std::int16_t>(c), out<std::int16_t>(c), c.n / 2, 2);
         return 0;
     },
     2, 2},
    {"computeStdDevDouble",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         double r = 0.0;
         s.doubleInt16Statistics.computeStdDevDouble(in<double>(c), c.n, &r);
         return bitsOfDouble(r);
     },
     8, 0},
    {"computeStdDevInt16Scaled",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         std::int32_t r = 0;
         return s.doubleInt16Statistics.computeStdDevInt16Scaled(in<std::int16_t>(c), c.n, &r, -3);
     },
     2, 0},
    {"findMaxMinValueDouble",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         double high = 0.0;
         double low = 0.0;
         s.doubleInt16Statistics.findMaxValueDouble(in<double>(c), c.n, &high);
         s.doubleInt16Statistics.findMinValueDouble(in<double>(c), c.n, &low);
         // Both bit patterns in one number.
         const std::uint64_t mixed =
             static_cast<std::uint64_t>(bitsOfDouble(high)) ^ (static_cast<std::uint64_t>(bitsOfDouble(low)) * 3u);
         // The factor 3 keeps equal extremes from cancelling: with one element high and low are
         // the same, and a plain exclusive or would give 0 whatever the value. Unsigned arithmetic
         // lets the product wrap.
         return static_cast<std::int64_t>(mixed);
     },
     8, 0},
    {"findMaxMinValueInt16",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         std::int16_t high = 0;
         std::int16_t low = 0;
         s.doubleInt16Statistics.findMaxValueInt16(in<std::int16_t>(c), c.n, &high);
         s.doubleInt16Statistics.findMinValueInt16(in<std::int16_t>(c), c.n, &low);
         return high * 65536 + low;
     },
     2, 0},
    {"applyLookupTableUInt8",
     [](const KernelSetDescriptor& s, const Call& c) -> std::int64_t {
         // Built on the first call and then shared by both sets. As 37 is odd, the 256 entries are
         // all different, so a lookup at a wrong index gives a wrong byte; entry 7 is 270 - 256 =
         // 14.
         static const std::vector<std::uint8_t> table = [] {
             std::vector<std::uint8_t> t(256);
             for (int k = 0; k < 256; ++k)
                 t[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k * 37 + 11);
             return t;
         }();
         s.doubleInt16Statistics.applyLookupTableUInt8(in<std::uint8_t>(c), out<std::uint8_t>(c), c.n, table.data());
         return 0;
     },
     1, 1},
};

// Random bytes, with doubles and 16-bit values of special meaning written
// over some elements: zeros, negatives, infinities, NaN, subnormals, the
// int16 extremes.
std::vector<unsigned char> mixedBytes(std::mt19937_64& rng, std::size_t elements, std::size_t elementBytes)
{
    std::vector<unsigned char> bytes(elements * elementBytes);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    if (elementBytes == 8)
    {
        // The range is that of the binary exponent, so magnitudes spread evenly from 2^-40 to 2^40
        // instead of crowding near the top.
        std::uniform_real_distribution<double> exponent(-40.0, 40.0);
        const double specials[] = {0.0,
                                   -0.0,
                                   -2.5,
                                   std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   0x1p-1060,
                                   0x1p-1022};
        for (std::size_t k = 0; k < elements; ++k)
        {
            double v = std::exp2(exponent(rng)) * ((rng() & 3) == 0 ? -1.0 : 1.0);
            // The draw further down keeps only half of these values, so about one element in
            // sixteen ends up special.
            if (rng() % 8 == 0)
                v = specials[rng() % 7];
            // Half of the 8-byte elements are doubles, half integers.
            if ((rng() & 1) == 0)
                std::memcpy(&bytes[k * 8], &v, 8);
        }
    }
    if (elementBytes == 2)
    {
        const std::int16_t specials[] = {0, -1, 32767, -32768, 1, 2};
        for (std::size_t k = 0; k < elements; ++k)
            if (rng() % 8 == 0)
                std::memcpy(&bytes[k * 2], &specials[rng() % 6], 2);
    }
    return bytes;
}

struct Outcome
{
    // The whole destination, with any bytes the kernel left at their fill; empty for runners that
    // give only a value.
    std::vector<unsigned char> written;
    std::int64_t result;
    unsigned mxcsr;
};

Outcome runOnce(const KernelSetDescriptor& set, const NamedRunner& runner, const std::vector<unsigned char>& src, int n,
                std::size_t srcOffset, std::size_t dstOffset, unsigned entry, unsigned (*readMxcsr)(),
                void (*writeMxcsr)(unsigned))
{
    GuardedBuffer s(src.size(), srcOffset, GuardSide::after, 16);
    s.assign(src);
    const std::size_t dstBytes = runner.dstBytes * static_cast<std::size_t>(n);
    GuardedBuffer d(dstBytes, dstOffset, GuardSide::after, 16);
    // The same fill before both runs makes elements that neither set writes compare equal, while
    // one written by a single set shows up unless it happens to match the fill.
    d.fill(0x3C);
    // The entry value is set after the buffers are ready, and the register is read directly after
    // the kernel. The default comes back before the guard check, so the test's own code does not
    // run under a changed rounding mode.
    writeMxcsr(entry);
    const std::int64_t result = runner.run(set, {s.data(), d.data(), n});
    const unsigned after = readMxcsr();
    writeMxcsr(0x1F80);
    EXPECT_TRUE(d.guardsIntact()) << runner.name;
    return {d.values<unsigned char>(), result, after};
}

TEST_F(SqrtStatisticsSse3GivesSse4Bits, EveryKernelAtEveryCountOffsetAndEntryMode)
{
    std::vector<int> counts;
    for (int n = 1; n <= 40; ++n)
        counts.push_back(n);
    for (int n : {127, 1001})
        counts.push_back(n);
    // Default; every flag already raised; toward zero; down; flush to zero
    // with denormals as zero.
    const unsigned entryModes[] = {0x1F80, 0x1FBF, 0x7F80, 0x3F80, 0x9FC0};
    // Source offset first, then destination. The first four pairs are all the combinations of 0
    // and 8; the others move both addresses off 8-byte boundaries.
    const std::size_t offsets[][2] = {{0, 0}, {8, 8}, {0, 8}, {8, 0}, {2, 6}, {4, 12}, {1, 3}};
    // The fixed seed repeats the data from run to run. One generator serves all runners in turn,
    // so adding a runner or a count changes the sources of those after it.
    std::mt19937_64 rng(7204);
    for (const NamedRunner& runner : kRunners)
    {
        for (int n : counts)
        {
            // Complex data takes two elements a value; a deviation needs two.
            if (n < 2 &&
                (std::strstr(runner.name, "Complex") != nullptr || std::strstr(runner.name, "StdDev") != nullptr))
                continue;
            const std::vector<unsigned char> src = mixedBytes(rng, static_cast<std::size_t>(n), runner.srcBytes);
            for (const auto& offset : offsets)
            {
                for (unsigned mode : entryModes)
                {
                    const Outcome sse3 = runOnce(*m_sse3, runner, src, n, offset[0], offset[1], mode, mxcsr, setMxcsr);
                    const Outcome sse4 = runOnce(*m_sse4, runner, src, n, offset[0], offset[1], mode, mxcsr, setMxcsr);
                    // Stops at the first difference, as later ones would mostly repeat it across
                    // offsets and modes.
                    ASSERT_TRUE(sse3.written == sse4.written && sse3.result == sse4.result && sse3.mxcsr == sse4.mxcsr)
                        << runner.name << ", " << n << " elements at offsets " << offset[0] << " and " << offset[1]
                        << ", entry MXCSR 0x" << std::hex << mode << ": MXCSR 0x" << sse3.mxcsr << " and 0x"
                        << sse4.mxcsr << std::dec << ", results " << sse3.result << " and " << sse4.result;
                }
            }
        }
    }
}
} // namespace sqrtStatisticsSse3GivesSse4BitsTest
