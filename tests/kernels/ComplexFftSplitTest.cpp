// The radix complex FFTs on split arrays of the SSE sets (natural order from
// 8 points, and in place on bit-reversed input from 64, up to 32768 points
// in the SSE3 set and 131072 in the SSE4 set): bit for bit their
// interleaved siblings at every size, at any alignment and in place, with
// the sources untouched out of place; the 8-point path reading no table and
// leaving the work area alone; and against a long-double DFT and by round
// trips.

#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "tests/kernels/LargeOrderTestSupport.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace complexFftSplitTest
{
namespace
{
using namespace realFftTest;

int direction(int sign)
{
    return sign < 0 ? 0 : 1;
}

// The family's kernels by direction, [0] forward and [1] inverse.
struct Kernels
{
    explicit Kernels(const ComplexFftSplitFamily& family)
        : split{family.forward, family.inverse}, core{family.coreForward, family.coreInverse},
          sibling{family.siblingForward, family.siblingInverse}, siblingCore{family.siblingCoreForward,
                                                                             family.siblingCoreInverse}
    {
    }

    decltype(ComplexFftSplitFamily::forward) split[2];
    decltype(ComplexFftSplitFamily::coreForward) core[2];
    decltype(ComplexFftSplitFamily::siblingForward) sibling[2];
    decltype(ComplexFftSplitFamily::siblingCoreForward) siblingCore[2];
};

// The index and a set's radix twiddles for 2^m points, as its set-up of real
// order m + 1 builds them (for m = 4 and 5 too).
struct Tables
{
    Tables(const ComplexFftSplitFamily& family, int m)
        : sineTable(m + 1), index((std::size_t{1} << (m - 2)) + 1), twiddles(std::size_t{2} << m)
    {
        buildBitReversalIndex(m, index.data());
        family.buildTwiddles(m, sineTable.sine, sineTable.sineOrder, twiddles.data());
    }

    SineTable sineTable;
    std::vector<std::int32_t> index;
    AlignedFloats twiddles;
};

// A complex array as two float arrays, each offsetBytes off a 32-byte
// boundary.
struct SplitArrays
{
    SplitArrays(std::size_t points, std::size_t offsetBytes) : re(points, offsetBytes), im(points, offsetBytes) {}

    void assign(const std::vector<float>& interleaved)
    {
        for (std::size_t k = 0; k < re.size(); ++k)
        {
            re[k] = interleaved[2 * k];
            im[k] = interleaved[2 * k + 1];
        }
    }

    std::vector<float> interleaved() const
    {
        std::vector<float> out(2 * re.size());
        for (std::size_t k = 0; k < re.size(); ++k)
        {
            out[2 * k] = re[k];
            out[2 * k + 1] = im[k];
        }
        return out;
    }

    AlignedFloats re;
    AlignedFloats im;
};

class ComplexFftSplit : public KernelSetValueTest<int>
{
protected:
    const ComplexFftSplitFamily& family() const { return set().complexFftSplit; }
};

std::string sizeName(int m)
{
    return "N" + std::to_string(1 << m);
}

// The interleaved sibling's bits at every size: out of place with the
// sources unchanged, with every array 4 bytes off the 16-byte grid, and in
// place.
TEST_P(ComplexFftSplit, GivesTheInterleavedBitsAtEveryPlacement)
{
    const int m = value();
    const ComplexFftSplitFamily& family = this->family();
    if (m > family.maxOrder)
        GTEST_SKIP() << "the " << set().name << " set stops at order " << family.maxOrder;
    if (m < family.siblingMinOrder)
        GTEST_SKIP() << "the interleaved kernel has no " << (1 << m) << "-point path";
    const Kernels kernels(family);
    const std::size_t points = std::size_t{1} << m;
    const auto n = static_cast<std::int32_t>(points);
    const Tables tables(family, m);
    const std::vector<float> input = randomValues(2 * points, 900u + static_cast<unsigned>(m));
    AlignedFloats work(2 * points);
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        AlignedFloats src(2 * points);
        AlignedFloats dst(2 * points);
        src.assign(input);
        kernels.sibling[direction(sign)](src.data(), dst.data(), n, tables.twiddles.data(), tables.index.data(),
                                         work.data());
        const std::vector<float> expected = dst.values();

        for (std::size_t offset : {std::size_t{0}, std::size_t{4}})
        {
            SCOPED_TRACE(offset);
            SplitArrays source(points, offset);
            SplitArrays destination(points, offset);
            source.assign(input);
            kernels.split[direction(sign)](source.re.data(), source.im.data(), destination.re.data(),
                                           destination.im.data(), n, tables.twiddles.data(), tables.index.data(),
                                           work.data());
            EXPECT_TRUE(sameBits(destination.interleaved(), expected)) << "out of place";
            EXPECT_TRUE(sameBits(source.interleaved(), input)) << "source written";

            kernels.split[direction(sign)](source.re.data(), source.im.data(), source.re.data(), source.im.data(), n,
                                           tables.twiddles.data(), tables.index.data(), work.data());
            EXPECT_TRUE(sameBits(source.interleaved(), expected)) << "in place";
        }

        // Sources on the grid, destinations off it, and the other way round.
        SplitArrays aligned(points, 0);
        SplitArrays off(points, 4);
        aligned.assign(input);
        kernels.split[direction(sign)](aligned.re.data(), aligned.im.data(), off.re.data(), off.im.data(), n,
                                       tables.twiddles.data(), tables.index.data(), work.data());
        EXPECT_TRUE(sameBits(off.interleaved(), expected)) << "to unaligned";
        kernels.split[direction(sign)](off.re.data(), off.im.data(), aligned.re.data(), aligned.im.data(), n,
                                       tables.twiddles.data(), tables.index.data(), work.data());
        const std::vector<float> twice = aligned.interleaved();
        AlignedFloats again(2 * points);
        kernels.sibling[direction(sign)](expected.data(), again.data(), n, tables.twiddles.data(), tables.index.data(),
                                         work.data());
        EXPECT_TRUE(sameBits(twice, again.values())) << "from unaligned";
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH_AND(Sizes, ComplexFftSplit, complexFftSplit.forward, ::testing::Range(3, 18),
                                          sizeName);

class ComplexFftSplitCore : public ComplexFftSplit
{
};

// On values in bit-reversed order, in place, the sibling's interleaved
// bits, the arrays on the grid or 4 bytes off it.
TEST_P(ComplexFftSplitCore, GivesTheInterleavedCoreBits)
{
    const int m = value();
    const ComplexFftSplitFamily& family = this->family();
    if (m > family.maxOrder)
        GTEST_SKIP() << "the " << set().name << " set stops at order " << family.maxOrder;
    const Kernels kernels(family);
    const std::size_t points = std::size_t{1} << m;
    const auto n = static_cast<std::int64_t>(points);
    const Tables tables(family, m);
    const std::vector<float> input = randomValues(2 * points, 1000u + static_cast<unsigned>(m));
    const std::vector<float> reversed = largeOrderTest::bitReversed(input, m);
    AlignedFloats work(2 * points);
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        AlignedFloats data(2 * points);
        data.assign(reversed);
        kernels.siblingCore[direction(sign)](data.data(), n, tables.twiddles.data(), work.data(), 1);
        const std::vector<float> expected = data.values();
        for (std::size_t offset : {std::size_t{0}, std::size_t{4}, std::size_t{8}})
        {
            SCOPED_TRACE(offset);
            SplitArrays split(points, offset);
            split.assign(reversed);
            kernels.core[direction(sign)](split.re.data(), split.im.data(), n, tables.twiddles.data(), work.data());
            EXPECT_TRUE(sameBits(split.interleaved(), expected));
        }
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH_AND(Sizes, ComplexFftSplitCore, complexFftSplit.coreForward,
                                          ::testing::Range(6, 18), sizeName);

// The DFT of interleaved values in long double: e^(sign 2 pi i n k / N).
std::vector<double> longDoubleDft(const std::vector<float>& x, int sign)
{
    const std::size_t points = x.size() / 2;
    std::vector<long double> cosine(points);
    std::vector<long double> sine(points);
    for (std::size_t j = 0; j < points; ++j)
    {
        const long double angle =
            2.0L * std::numbers::pi_v<long double> * static_cast<long double>(j) / static_cast<long double>(points);
        cosine[j] = std::cos(angle);
        sine[j] = sign * std::sin(angle);
    }
    std::vector<double> out(2 * points);
    for (std::size_t k = 0; k < points; ++k)
    {
        long double re = 0.0L;
        long double im = 0.0L;
        for (std::size_t t = 0; t < points; ++t)
        {
            const std::size_t j = (t * k) & (points - 1);
            re += x[2 * t] * cosine[j] - x[2 * t + 1] * sine[j];
            im += x[2 * t] * sine[j] + x[2 * t + 1] * cosine[j];
        }
        out[2 * k] = static_cast<double>(re);
        out[2 * k + 1] = static_cast<double>(im);
    }
    return out;
}

class ComplexFftSplitAccuracy : public ComplexFftSplit
{
};

// Against the long-double DFT both ways, and the inverse of the forward
// transform scaled by 1/N gives the input back; at N >= 64 the core pair
// on the bit-reversed input gives the same DFT.
TEST_P(ComplexFftSplitAccuracy, MatchesTheLongDoubleDftAndRoundTrips)
{
    const int m = value();
    const ComplexFftSplitFamily& family = this->family();
    if (m > family.maxOrder)
        GTEST_SKIP() << "the " << set().name << " set stops at order " << family.maxOrder;
    const Kernels kernels(family);
    const std::size_t points = std::size_t{1} << m;
    const auto n = static_cast<std::int32_t>(points);
    const Tables tables(family, m);
    const std::vector<float> input = randomValues(2 * points, 1100u + static_cast<unsigned>(m));
    AlignedFloats work(2 * points);
    SplitArrays spectrum(points, 0);
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        SplitArrays source(points, 0);
        source.assign(input);
        kernels.split[direction(sign)](source.re.data(), source.im.data(), spectrum.re.data(), spectrum.im.data(), n,
                                       tables.twiddles.data(), tables.index.data(), work.data());
        const std::vector<double> want = longDoubleDft(input, sign);
        EXPECT_LE(relativeDistance(spectrum.interleaved(), want), errorBound(m));
        if (m >= 6)
        {
            SplitArrays core(points, 0);
            core.assign(largeOrderTest::bitReversed(input, m));
            kernels.core[direction(sign)](core.re.data(), core.im.data(), n, tables.twiddles.data(), work.data());
            EXPECT_LE(relativeDistance(core.interleaved(), want), errorBound(m)) << "bit-reversed input";
        }
    }

    // spectrum holds the inverse transform now: take it forward again.
    SplitArrays back(points, 0);
    kernels.split[0](spectrum.re.data(), spectrum.im.data(), back.re.data(), back.im.data(), n, tables.twiddles.data(),
                     tables.index.data(), work.data());
    EXPECT_LE(relativeDistance(back.interleaved(), scaled(input, static_cast<double>(points))), 2 * errorBound(m));
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH_AND(Sizes, ComplexFftSplitAccuracy, complexFftSplit.forward,
                                          ::testing::Values(3, 4, 5, 6, 9, 10, 11), sizeName);

class ComplexFftSplitEightPoints : public KernelSetTest
{
};

// The 8-point path reads neither table (null here) and leaves the work area
// alone; its eighth roots turn by sqrt(1/2) as the float 0x3F3504F4, so an
// impulse at 1 gives exactly (+-s, +-s) at k = 1, 3, 5, 7. Random values get
// the bits of the interleaved 8-point path (the SSE4 set's where the
// sibling has none).
TEST_P(ComplexFftSplitEightPoints, NeedsNoTablesNorWork)
{
    const ComplexFftSplitFamily& family = set().complexFftSplit;
    const Kernels kernels(family);
    const float s = std::bit_cast<float>(0x3F3504F4u);
    const std::vector<float> impulseRe = {0, 1, 0, 0, 0, 0, 0, 0};
    const std::vector<float> zeros(8, 0.0f);
    // e^(-2 pi i k / 8); the inverse transform gives the conjugates.
    const float wantRe[8] = {1, s, 0, -s, -1, -s, 0, s};
    const float wantIm[8] = {0, -s, -1, -s, 0, s, 1, s};
    const std::vector<float> random = randomValues(16, 1200u);
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        AlignedFloats work(16);
        const std::vector<float> sentinel(16, -7.5f);
        work.assign(sentinel);
        AlignedFloats re(8, 4);
        AlignedFloats im(8, 12);
        kernels.split[direction(sign)](impulseRe.data(), zeros.data(), re.data(), im.data(), 8, nullptr, nullptr,
                                       work.data());
        for (std::size_t k = 0; k < 8; ++k)
        {
            EXPECT_EQ(re[k], wantRe[k]) << k;
            EXPECT_EQ(im[k], sign < 0 ? wantIm[k] : -wantIm[k]) << k;
        }

        SplitArrays inPlace(8, 0);
        inPlace.assign(random);
        kernels.split[direction(sign)](inPlace.re.data(), inPlace.im.data(), inPlace.re.data(), inPlace.im.data(), 8,
                                       nullptr, nullptr, work.data());
        EXPECT_TRUE(sameBits(work.values(), sentinel));
        decltype(ComplexFftSplitFamily::siblingForward) sibling = kernels.sibling[direction(sign)];
        if (family.siblingMinOrder > 3)
        {
            if (!sse4Available())
                continue;
            sibling = sign < 0 ? complexFftRadixForward_sse4 : complexFftRadixInverse_sse4;
        }
        AlignedFloats interleaved(16);
        sibling(random.data(), interleaved.data(), 8, nullptr, nullptr, nullptr);
        EXPECT_TRUE(sameBits(inPlace.interleaved(), interleaved.values()));
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ComplexFftSplitEightPoints, complexFftSplit.forward);
} // namespace
} // namespace complexFftSplitTest
