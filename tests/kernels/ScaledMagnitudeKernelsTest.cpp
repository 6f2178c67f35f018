// The scaled magnitudes of complex integers of every set with them. 16 bits:
// against exact integer rounding (ties to even, saturated) at every scale
// factor, the extreme ones included, interleaved and split whichever array
// is misaligned, every count and offset without a stray read or write.
// 32 bits: bit for bit against the double-precision steps, rounded to
// nearest whatever rounding the caller set, which comes back afterwards with
// the flags raised meanwhile.

#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace scaled_magnitude_test
{
// Each test feeds complex integers to the scaled-magnitude functions of the kernel set under test
// and compares the results with a reference worked out here: exact integer comparison for 16 bits,
// the same steps in double for 32. The run helpers copy the input into guarded buffers at a chosen
// byte offset, prefill the destination, call the kernel, check the destination's guards and return
// the results. The last test calls its kernel directly on stack arrays, because it has to set and
// read MXCSR right around that one call. The random input comes from fixed seeds, so a failure
// repeats.
class ScaledMagnitude : public KernelSetTest
{
};

using Pair = std::pair<std::int16_t, std::int16_t>;

// Floor of the square root. The floating-point root is only an estimate that may be off by a step,
// so the two loops move it until r^2 <= x < (r + 1)^2. exactMagnitude passes at most 2^63, which
// keeps both squares within 64 bits.
std::uint64_t integerSqrt(std::uint64_t x)
{
    std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(x)));
    while (r * r > x)
        --r;
    while ((r + 1) * (r + 1) <= x)
        ++r;
    return r;
}

// round(sqrt(re^2 + im^2) 2^-s), ties to even, at most 32767, in exact
// integer arithmetic.
std::int16_t exactMagnitude(Pair p, int s)
{
    // The squares are summed in 64 bits: two parts of -32768 give 2^31, one more than an int
    // holds.
    const std::uint64_t x =
        static_cast<std::uint64_t>(std::int64_t{p.first} * p.first + std::int64_t{p.second} * p.second);
    // Zero has to leave before the saturation test below, since it stays 0 at every scale factor,
    // even one that saturates everything else.
    if (x == 0)
        return 0;
    // This also bounds the left shift that follows: at s = -16 the largest x, 2^31, moves up 32
    // bits to 2^63 and still fits. Returning first keeps -s from being formed for an extreme
    // negative s.
    if (s < -16)
        return 32767; // 2^16 at least
    // y = x 4^-s for s < 0; the root of y over 2^max(s, 0).
    const std::uint64_t y = s < 0 ? x << (2 * -s) : x;
    // A positive s is applied to the root and not to x, so no low bits of x are lost before the
    // tie is decided. The shifts need s below 64; the caller stops at 18.
    const int down = s < 0 ? 0 : s;
    const std::uint64_t r = integerSqrt(y) >> down; // floor(sqrt(y) / 2^down)
    // sqrt(y) against 2^down (r + 1/2): 4y against 4^down (2r + 1)^2.
    const unsigned __int128 lhs = static_cast<unsigned __int128>(y) * 4;
    // Squaring both sides avoids a fractional root. For (5, 12) at s = 1, y = 169 and r = 13 >> 1
    // = 6; lhs = 676 and rhs = 4 * 13 * 13 = 676, a tie, and r is even, so 6 stays. For (7, 0), y
    // = 49, r = 3 and both sides are 196, so the odd 3 goes up to 4.
    const unsigned __int128 rhs = (static_cast<unsigned __int128>(1) << (2 * down)) * (2 * r + 1) * (2 * r + 1);
    std::uint64_t rounded = lhs > rhs || (lhs == rhs && (r & 1) != 0) ? r + 1 : r;
    return static_cast<std::int16_t>(rounded > 32767 ? 32767 : rounded);
}

// Random pairs with the edge values among them.
std::vector<Pair> magnitudePairs(std::mt19937& rng, std::size_t n)
{
    // 23170 and 23171 sit on either side of the 16-bit limit: two parts of 23170 have magnitude
    // 32767.3, two of 23171 have 32768.7.
    const std::int16_t edges[] = {0, 1, -1, 2, 3, 4, 7, 181, -182, 23170, 23171, 32767, -32767, -32768};
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::uniform_int_distribution<int> small(-300, 300);
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<std::size_t> edge(0, std::size(edges) - 1);
    std::vector<Pair> pairs(n);
    for (Pair& p : pairs)
    {
        // The kind is drawn once per pair, so both parts come from the same range: one pair in six
        // on average from the edges, one in six small, the rest from the full range. Small pairs
        // matter because full-range ones mostly saturate at negative scale factors.
        const int k = kind(rng);
        auto pick = [&]() -> std::int16_t {
            return static_cast<std::int16_t>(k == 0 ? edges[edge(rng)] : k == 1 ? small(rng) : any(rng));
        };
        // Braces evaluate left to right, so the real part takes its random numbers first and the
        // sequence for a seed is fixed.
        p = {pick(), pick()};
    }
    return pairs;
}

// The interleaved kernel on pairs at `offset` bytes past a 16-byte boundary,
// its results at `dstOffset`, pages after both.
std::vector<std::int16_t> runInterleaved(const KernelSetDescriptor& set, const std::vector<Pair>& pairs, int s,
                                         std::size_t offset, std::size_t dstOffset)
{
    const std::size_t n = pairs.size();
    // Sized to the n pairs exactly, four bytes each, so there is no slack at the end to hide a
    // read of one element too many.
    GuardedBuffer src(4 * n, offset, GuardSide::after, 16);
    for (std::size_t i = 0; i < n; ++i)
    {
        src.set<std::int16_t>(2 * i, pairs[i].first);
        src.set<std::int16_t>(2 * i + 1, pairs[i].second);
    }
    GuardedBuffer dst(2 * n, dstOffset, GuardSide::after, 16);
    // Prefilled so that an element the kernel skips shows up as a wrong value in the caller's
    // comparison.
    dst.fill(0x5A);
    set.scaledMagnitude.complexInt16(src.as<std::int16_t>(), dst.as<std::int16_t>(), static_cast<int>(n), s);
    EXPECT_TRUE(dst.guardsIntact());
    return dst.values<std::int16_t>();
}

// The same run with real and imaginary parts in two arrays. Each has its own offset, so the two
// can be misaligned relative to each other, which a single interleaved source cannot show.
std::vector<std::int16_t> runSplit(const KernelSetDescriptor& set, const std::vector<Pair>& pairs, int s,
                                   std::size_t reOffset, std::size_t imOffset, std::size_t dstOffset)
{
    const std::size_t n = pairs.size();
    GuardedBuffer re(2 * n, reOffset, GuardSide::after, 16);
    GuardedBuffer im(2 * n, imOffset, GuardSide::after, 16);
    for (std::size_t i = 0; i < n; ++i)
    {
        re.set<std::int16_t>(i, pairs[i].first);
        im.set<std::int16_t>(i, pairs[i].second);
    }
    GuardedBuffer dst(2 * n, dstOffset, GuardSide::after, 16);
    dst.fill(0x5A);
    set.scaledMagnitude.splitInt16(re.as<std::int16_t>(), im.as<std::int16_t>(), dst.as<std::int16_t>(),
                                   static_cast<int>(n), s);
    EXPECT_TRUE(dst.guardsIntact());
    return dst.values<std::int16_t>();
}

// Hand-worked cases, independent of exactMagnitude, that also reach scale factors far outside the
// range it is used with, up to INT_MAX and INT_MIN.
TEST_P(ScaledMagnitude, Int16KnownValuesAndTheExtremeScaleFactors)
{
    struct Case
    {
        Pair pair;
        int s;
        std::int16_t expected;
    };
    // The expected value is the root times 2^-s, rounded and limited: (1, 1) at -1 is 2.83, so 3;
    // (-32768, -32768) at 1 is 46340.95 / 2 = 23170.48, so 23170; (1, 0) at -15 is 32768, one past
    // the limit, so 32767.
    const Case cases[] = {
        {{-32768, -32768}, 0, 32767},
        {{3, 4}, 0, 5},
        {{0, 0}, 0, 0},
        {{1, 1}, 0, 1},
        {{3, 4}, 1, 2},
        {{7, 0}, 1, 4},
        {{5, 12}, 1, 6}, // 6.5 to even
        {{-32768, -32768}, 1, 23170},
        {{3, 4}, -1, 10},
        {{1, 1}, -1, 3},
        {{30000, 30000}, -1, 32767},
        // From 16 up at most 1: above 2^30 at 16, where 2^30 is a tie that
        // goes to 0; nothing from 17.
        {{-32768, 0}, 16, 0},
        {{-32768, 1}, 16, 1},
        {{-32768, -32768}, 16, 1},
        {{23170, 23170}, 16, 0},
        {{-32768, -32768}, 17, 0},
        {{-32768, -32768}, 40, 0},
        {{-32768, -32768}, INT_MAX, 0},
        // From -16 down every non-zero value saturates, nothing goes
        // negative.
        {{1, 0}, -15, 32767},
        {{-32768, 0}, -15, 32767},
        {{-32768, -32768}, -16, 32767},
        {{0, 1}, -16, 32767},
        {{0, 0}, -16, 0},
        {{-32768, -32768}, -40, 32767},
        {{0, -1}, INT_MIN, 32767},
        {{0, 0}, INT_MIN, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "(" << c.pair.first << ", " << c.pair.second << ") at scale " << c.s);
        // Alone, and among other pairs in the 8-element steps.
        for (std::size_t n : {std::size_t{1}, std::size_t{16}})
        {
            // The case goes in at n / 2: index 0 when alone, index 8 of 16 otherwise, with (5, 12)
            // as its neighbours.
            std::vector<Pair> pairs(n, Pair{5, 12});
            pairs[n / 2] = c.pair;
            EXPECT_EQ(runInterleaved(set(), pairs, c.s, 0, 0)[n / 2], c.expected);
            EXPECT_EQ(runSplit(set(), pairs, c.s, 0, 0, 0)[n / 2], c.expected);
        }
    }
}

// Compares 2000 pairs with exactMagnitude at 37 scale factors. The range reaches two past 16 on
// both sides, so it takes in the last factors that give a mixed result and the first that give
// only 0 or only 32767 for non-zero input.
TEST_P(ScaledMagnitude, Int16IsTheExactlyRoundedValueAtEveryScaleFactorAndAlignment)
{
    std::mt19937 rng(1690);
    const std::vector<Pair> pairs = magnitudePairs(rng, 2000);
    for (int s = -18; s <= 18; ++s)
    {
        SCOPED_TRACE(::testing::Message() << "scale " << s);
        // Worked out once per scale factor, since neither the layout nor the alignment may change
        // a result.
        std::vector<std::int16_t> expected(pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i)
            expected[i] = exactMagnitude(pairs[i], s);
        // Offset 1 puts even the 16-bit elements off their natural alignment. The destination
        // offset is derived to differ from the source's, apart from 0: 6 gives 18 % 16 = 2, and 12
        // gives 36 % 16 = 4.
        for (std::size_t offset : {0, 2, 4, 6, 12, 1})
        {
            SCOPED_TRACE(::testing::Message() << "offset " << offset);
            const std::vector<std::int16_t> got = runInterleaved(set(), pairs, s, offset, (offset * 3) % 16);
            for (std::size_t i = 0; i < pairs.size(); ++i)
                ASSERT_EQ(got[i], expected[i])
                    << "(" << pairs[i].first << ", " << pairs[i].second << "), element " << i;
        }
        // Either array misaligned, or both, or off the 4-byte grid (then
        // the other array leads).
        const std::size_t splitOffsets[][3] = {{0, 0, 0}, {2, 0, 4}, {0, 6, 2}, {4, 10, 0}, {2, 2, 14}, {1, 8, 3}};
        for (const auto& o : splitOffsets)
        {
            SCOPED_TRACE(::testing::Message() << "split at " << o[0] << ", " << o[1] << ", " << o[2]);
            const std::vector<std::int16_t> got = runSplit(set(), pairs, s, o[0], o[1], o[2]);
            for (std::size_t i = 0; i < pairs.size(); ++i)
                ASSERT_EQ(got[i], expected[i])
                    << "(" << pairs[i].first << ", " << pairs[i].second << "), element " << i;
        }
    }
}

// Short arrays bring out the kernel's handling of leading and trailing elements: each count from 1
// to 40 meets each even offset, with the guards checked in the run helpers.
TEST_P(ScaledMagnitude, Int16EveryCountAndOffsetWritesItsResultsAlone)
{
    std::mt19937 rng(1691);
    for (int n = 1; n <= 40; ++n)
        for (std::size_t offset = 0; offset < 16; offset += 2)
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << " offset " << offset);
            const std::vector<Pair> pairs = magnitudePairs(rng, static_cast<std::size_t>(n));
            // Cycles through -2 to 2 as the count grows, so both signs and zero are met without
            // another loop.
            const int s = n % 5 - 2;
            const std::vector<std::int16_t> got = runInterleaved(set(), pairs, s, offset, (offset + 6) % 16);
            // The real array lies two bytes further on than the imaginary one, modulo 16, so the
            // two are never aligned together; the imaginary array and the destination share an
            // offset.
            const std::vector<std::int16_t> split = runSplit(set(), pairs, s, (offset + 2) % 16, offset, offset);
            for (std::size_t i = 0; i < pairs.size(); ++i)
            {
                ASSERT_EQ(got[i], exactMagnitude(pairs[i], s)) << "element " << i;
                // The interleaved result has just been checked against the exact one, so equality
                // here also proves the split result exact.
                ASSERT_EQ(split[i], got[i]) << "element " << i;
            }
        }
}

// ---- 32 bits ----

// The 32-bit member, in the sets that have it.
class ScaledMagnitudeInt32 : public ScaledMagnitude
{
};

// The steps in double: the square sum rounded, its root, the factor, the
// limit, to the nearest integer.
std::int32_t int32Model(std::int32_t re, std::int32_t im, int s)
{
    // The conversion to double is exact, but a square can need 62 bits, so the products round as
    // well as their sum. The kernel has to round at the same places to match bit for bit.
    const double r = re;
    const double i = im;
    double v = std::sqrt(r * r + i * i);
    if (s != 0)
        v *= std::ldexp(1.0, -s);
    // The limit comes before the conversion to int32, which is undefined out of range. From s = 1
    // up it isn't needed: the largest root, 3037000499.98, is halved to 1518500249.99.
    if (s <= 0)
        v = std::fmin(v, 2147483647.0);
    // nearbyint follows the current rounding mode, so the mode is switched for this step and then
    // put back. The root and the products before it ran under the caller's mode.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const std::int32_t result = static_cast<std::int32_t>(std::nearbyint(v));
    std::fesetround(mode);
    return result;
}

// Takes real and imaginary parts in turn, two per element, so there are half as many results as
// parts. The destination lies four bytes further on than the source, modulo 16, so the two are
// never both aligned to 16.
std::vector<std::int32_t> runInt32(const KernelSetDescriptor& set, const std::vector<std::int32_t>& parts, int s,
                                   std::size_t offset)
{
    const std::size_t n = parts.size() / 2;
    GuardedBuffer src(4 * parts.size(), offset, GuardSide::after, 16);
    src.assign(parts);
    GuardedBuffer dst(4 * n, (offset + 4) % 16, GuardSide::after, 16);
    dst.fill(0x5A);
    set.scaledMagnitude.complexInt32(src.as<std::int32_t>(), dst.as<std::int32_t>(), static_cast<int>(n), s);
    EXPECT_TRUE(dst.guardsIntact());
    return dst.values<std::int32_t>();
}

TEST_P(ScaledMagnitudeInt32, Int32KnownValues)
{
    struct Case
    {
        std::int32_t re, im;
        int s;
        std::int32_t expected;
    };
    // (INT_MIN, 0) at -3 is 2^34 and meets the limit; at 32 it is 2^31 / 2^32 = 0.5. (INT_MIN,
    // INT_MIN) at 1 is the largest result a positive scale factor can give.
    const Case cases[] = {
        {2147483647, 2147483647, 0, 2147483647},
        {3, 4, 0, 5},
        {3, 4, 1, 2}, // 2.5 to even
        {5, 12, 1, 6},
        {1, 1, -1, 3},
        {0, 0, -5, 0},
        {INT_MIN, INT_MIN, 1, 1518500250},
        {INT_MIN, 0, -3, 2147483647},
        {1, 0, 31, 0},
        {INT_MIN, 0, 32, 0}, // 0.5 to even
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "(" << c.re << ", " << c.im << ") at scale " << c.s);
        EXPECT_EQ(runInt32(set(), {c.re, c.im}, c.s, 0)[0], c.expected);
        // The same case as the middle of three, where a kernel taking elements in pairs meets it
        // beside a neighbour; the source now starts off the 16-byte boundary.
        EXPECT_EQ(runInt32(set(), {7, 7, c.re, c.im, 7, 7}, c.s, 4)[1], c.expected);
    }
}

TEST_P(ScaledMagnitudeInt32, Int32FollowsItsDoubleStepsAtEveryCountOffsetAndScale)
{
    std::mt19937 rng(1692);
    std::uniform_int_distribution<std::int32_t> any(INT_MIN, INT_MAX);
    std::uniform_int_distribution<std::int32_t> small(-5000, 5000);
    std::uniform_int_distribution<int> scale(-40, 40);
    for (int n = 1; n <= 13; ++n)
        for (std::size_t offset = 0; offset < 16; offset += 2)
        {
            const int s = scale(rng);
            SCOPED_TRACE(::testing::Message() << "count " << n << " offset " << offset << " scale " << s);
            std::vector<std::int32_t> parts(2 * static_cast<std::size_t>(n));
            // With a period of three over alternating parts, the small value falls on the real
            // part of element 0, the imaginary part of element 1 and neither part of element 2,
            // and so on. The mix gives sums with one dominant square as well as two large ones.
            for (std::size_t i = 0; i < parts.size(); ++i)
                parts[i] = i % 3 == 0 ? small(rng) : any(rng);
            const std::vector<std::int32_t> got = runInt32(set(), parts, s, offset);
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], int32Model(parts[2 * i], parts[2 * i + 1], s)) << "element " << i;
        }
}

TEST_P(ScaledMagnitudeInt32, Int32RoundsToNearestUnderTheCallersModeAndPutsItBack)
{
    // The rounding field of MXCSR: nearest, down, up and toward zero, in this order.
    const unsigned modes[] = {0x0000u, 0x2000u, 0x4000u, 0x6000u};
    for (unsigned mode : modes)
    {
        SCOPED_TRACE(::testing::Message() << "rounding bits 0x" << std::hex << mode);
        // Flush-to-zero stays as the caller set it.
        const unsigned before = kDefaultMxcsr | mode | 0x8000u;
        setMxcsr(before);
        std::int32_t dst[3] = {-7, -7, -7};
        // Doubled by the scale factor of -1, the roots tell the modes apart: 2.83 would become 2
        // when rounded down or toward zero, and 4.47 would become 5 when rounded up. The middle
        // pair gives an exact 10 in every mode.
        const std::int32_t src[6] = {1, 1, 3, 4, 1, 2};
        set().scaledMagnitude.complexInt32(src, dst, 3, -1);
        const unsigned after = mxcsr();
        // The default comes back before any expectation is evaluated, so the checks and later
        // tests don't run under the altered mode.
        setMxcsr(kDefaultMxcsr);
        EXPECT_EQ(dst[0], 3); // 2.83
        EXPECT_EQ(dst[1], 10);
        EXPECT_EQ(dst[2], 4); // 4.47
        // The sticky flags are masked out because the kernel may raise them; everything else,
        // rounding bits and flush-to-zero included, has to equal what was set before the call.
        EXPECT_EQ(after & ~kMxcsrFlags, before) << std::hex << after;
        // sqrt 2 is inexact: the precision flag raised meanwhile stays.
        EXPECT_NE(after & 0x20u, 0u) << std::hex << after;
    }
}

// The tests of this suite call splitInt16 as well, so a set that offers complexInt16 needs both.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ScaledMagnitude, scaledMagnitude.complexInt16);
// A suite of its own, chosen by the 32-bit member. The 16-bit tests belong to the base fixture's
// suite and are not repeated here.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ScaledMagnitudeInt32, scaledMagnitude.complexInt32);
} // namespace scaled_magnitude_test
