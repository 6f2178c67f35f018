// The SSE sets' sums of doubles and 16-bit integers and their scaled
// conversions of doubles to int32: the double sum bit for bit against a
// model of its lanes and fold, the 16-bit sums against exact 64-bit sums
// (long arrays of extreme values across the exact blocks, every alignment),
// the conversions against their rule and known cases.

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace scaled_sum_test
{
// Random or extreme values are copied into guarded buffers at a chosen offset, passed to the
// kernel set's sum or conversion, and compared with a reference computed here. Double sums are
// compared by their bits, because rounding makes the result depend on the order of additions,
// which the model reproduces from the source address. The 16-bit sums stay far below 2^53, so
// their doubles can be compared for equality with an exact integer sum. The conversions depend on
// the rounding mode in MXCSR, which one test changes and restores.
constexpr int kLongest = 70;

// The buffer has exactly the bytes of the values, with no slack after the last one. It is returned
// by value and has to outlive the kernel call that reads from it.
template <typename T>
GuardedBuffer guardedValues(const std::vector<T>& values, std::size_t offset)
{
    GuardedBuffer buffer(values.size() * sizeof(T), offset, GuardSide::after, 16);
    buffer.assign(values);
    return buffer;
}

// sumDouble_*'s lanes for a source at srcAddress.
double modelSumDouble(const std::vector<double>& x, std::uintptr_t srcAddress)
{
    // Expects at least one element, since a source off the 16-byte boundary reads x[0]
    // unconditionally.
    const std::size_t n = x.size();
    double a[4][2] = {};
    std::size_t i = 0;
    // Doubles lie on 8-byte boundaries, so this bit alone tells whether the source is off a
    // 16-byte one. If it is, the first element goes by itself into lane 0 and the rest is aligned.
    if ((srcAddress & 8) != 0)
    {
        a[0][0] = x[0];
        i = 1;
    }
    // i never exceeds n, so the unsigned difference doesn't wrap. For n = 11 off the boundary,
    // x[0] stands alone, x[1] to x[8] fill the four accumulators, and x[9] and x[10] are left for
    // one pair.
    for (; n - i >= 8; i += 8)
        for (int k = 0; k < 4; ++k)
            for (int lane = 0; lane < 2; ++lane)
                a[k][lane] += x[i + 2 * static_cast<std::size_t>(k) + static_cast<std::size_t>(lane)];
    // The grouping matters: (0 + 1) + (2 + 3) can round differently from adding the four in
    // sequence. The fold also has to come before the leftovers, which are added to the folded
    // lanes.
    for (int lane = 0; lane < 2; ++lane)
        a[0][lane] = (a[0][lane] + a[1][lane]) + (a[2][lane] + a[3][lane]);
    // A group of four as two pairs, then a pair: at most three.
    for (int pairs = 0; pairs < 3 && n - i >= 2; ++pairs, i += 2)
        for (int lane = 0; lane < 2; ++lane)
            a[0][lane] += x[i + static_cast<std::size_t>(lane)];
    // A single leftover goes to lane 0, before the two lanes are added together.
    if (i < n)
        a[0][0] += x[i];
    return a[0][0] + a[0][1];
}

// Sums every step-th element from first: (0, 1) takes all, (0, 2) the real parts and (1, 2) the
// imaginary ones. 64 bits are needed because the longest arrays here pass the 32-bit range.
std::int64_t exactSum(const std::vector<std::int16_t>& x, std::size_t first, std::size_t step)
{
    std::int64_t sum = 0;
    for (std::size_t k = first; k < x.size(); k += step)
        sum += x[k];
    return sum;
}

class ScaledSum : public KernelSetTest
{
};

// Lengths from 1 to 70 reach every count of leftovers after the blocks of eight, both with and
// without a leading single element.
TEST_P(ScaledSum, DoubleSumFollowsItsLanesAtEveryLengthAndOffset)
{
    std::mt19937 rng(7);
    // Magnitudes over many binades, so that the order of additions shows.
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int n = 1; n <= kLongest; ++n)
        for (const std::size_t offset : {std::size_t{0}, std::size_t{8}})
        {
            std::vector<double> x(static_cast<std::size_t>(n));
            for (double& v : x)
                v = std::ldexp(mantissa(rng), exponent(rng));
            GuardedBuffer src = guardedValues(x, offset);
            double sum = -1.0;
            set().scaledSum.sumDouble(src.as<double>(), n, &sum);
            // The model gets the buffer's real address, so it takes the same leading element as
            // the kernel. Comparing bits also tells 0.0 from -0.0, which == would not.
            ASSERT_EQ(doubleBits(sum), doubleBits(modelSumDouble(x, reinterpret_cast<std::uintptr_t>(src.data()))))
                << "length " << n << ", offset " << offset;
            ASSERT_TRUE(src.guardsIntact());
        }
}

TEST_P(ScaledSum, Int16SumsAreExactAtEveryAlignment)
{
    std::mt19937 rng(8);
    std::uniform_int_distribution<int> values(-32768, 32767);
    std::vector<int> lengths;
    for (int n = 1; n <= kLongest; ++n)
        lengths.push_back(n);
    // Around and past 65536 elements, so that a carry between long blocks is tested with nothing,
    // one element or a longer rest after them.
    for (const int n : {65536, 65537, 65536 * 2 + 37, 100000})
        lengths.push_back(n);
    for (const int n : lengths)
        for (std::size_t offset = 0; offset < 16; offset += 2)
        {
            std::vector<std::int16_t> x(static_cast<std::size_t>(n));
            for (std::int16_t& v : x)
                v = static_cast<std::int16_t>(values(rng));
            GuardedBuffer src = guardedValues(x, offset);
            // Starts from -1 so that a kernel that adds to the old value, or writes nothing, is
            // noticed.
            double sum = -1.0;
            set().scaledSum.sumInt16(src.as<std::int16_t>(), &sum, n);
            ASSERT_EQ(sum, static_cast<double>(exactSum(x, 0, 1))) << "length " << n << ", offset " << offset;

            // The same elements as n / 2 complex ones (an odd last part
            // left out): real and imaginary sums.
            const int complexCount = n / 2;
            if (complexCount == 0)
                continue;
            double sums[2] = {-1.0, -1.0};
            set().scaledSum.sumComplexInt16(src.as<std::int16_t>(), sums, complexCount);
            // Cut to whole pairs so that the reference drops the same odd last element: for n = 7,
            // three complex elements use six parts.
            const std::vector<std::int16_t> parts(x.begin(), x.begin() + 2 * complexCount);
            ASSERT_EQ(sums[0], static_cast<double>(exactSum(parts, 0, 2))) << "length " << n << ", offset " << offset;
            ASSERT_EQ(sums[1], static_cast<double>(exactSum(parts, 1, 2))) << "length " << n << ", offset " << offset;
            ASSERT_TRUE(src.guardsIntact());
        }
}

// Extremes in every partial sum: all -32768 and all 32767, across blocks.
TEST_P(ScaledSum, Int16SumsOfExtremesAreExact)
{
    // 100000 times either value is beyond 32 bits, as -3276800000 is below -2147483648, so a total
    // kept in 32 bits would wrap. With one repeated value the expected sum is a plain product,
    // exact in double.
    for (const std::int16_t value : {std::int16_t{-32768}, std::int16_t{32767}})
        for (const int n : {100000, 65536 * 3 + 5})
            for (std::size_t offset = 0; offset < 16; offset += 2)
            {
                const std::vector<std::int16_t> x(static_cast<std::size_t>(n), value);
                GuardedBuffer src = guardedValues(x, offset);
                double sum = 0.0;
                set().scaledSum.sumInt16(src.as<std::int16_t>(), &sum, n);
                EXPECT_EQ(sum, static_cast<double>(n) * value) << "length " << n << ", offset " << offset;
                double sums[2] = {};
                set().scaledSum.sumComplexInt16(src.as<std::int16_t>(), sums, n / 2);
                EXPECT_EQ(sums[0], static_cast<double>(n / 2) * value) << "length " << n << ", offset " << offset;
                EXPECT_EQ(sums[1], static_cast<double>(n / 2) * value) << "length " << n << ", offset " << offset;
            }
    EXPECT_EQ(static_cast<double>(100000) * -32768, -3276800000.0);
}

TEST_P(ScaledSum, RoundToInt32ScaledKnownCases)
{
    // x is a copy held by the lambda's parameter, which gives the kernel an address to read from.
    const auto round = [&](double x, int s) { return set().scaledSum.roundToInt32Scaled(&x, s); };
    EXPECT_EQ(round(5.0, 1), 2);
    EXPECT_EQ(round(7.0, 1), 4);
    EXPECT_EQ(round(-5.0, 1), -2);
    EXPECT_EQ(round(5.0, -31), 2147483647);
    EXPECT_EQ(round(-5.0, -31), -2147483647 - 1);
    EXPECT_EQ(round(5.0, 2000), 0);
    // 2^2000 is beyond the range of double, so the scaled value is infinite and is limited to the
    // largest int32.
    EXPECT_EQ(round(5.0, -2000), 2147483647);
    EXPECT_EQ(round(std::nan(""), 0), -2147483647 - 1);
    // Zero times an infinite factor is NaN, so this ends at the low end like the NaN before it and
    // not at 0.
    EXPECT_EQ(round(0.0, -2000), -2147483647 - 1);
    EXPECT_EQ(round(1.5, 0), 2);
    EXPECT_EQ(round(3.0, -3), 24);

    // The caller's rounding mode.
    const unsigned saved = _mm_getcsr();
    // Both rounding bits are cleared before the new mode is set, so the mode doesn't depend on
    // what was there. Of the two cases, -3.5 is the telling one: it gives -3 here and -4 to
    // nearest, while 2.5 gives 2 either way.
    _mm_setcsr((saved & ~0x6000u) | 0x6000u); // toward zero
    EXPECT_EQ(round(5.0, 1), 2);
    EXPECT_EQ(round(-7.0, 1), -3);
    _mm_setcsr((saved & ~0x6000u) | 0x4000u); // up
    EXPECT_EQ(round(5.0, 1), 3);
    // The expectations above don't leave the test when they fail, so this restore is reached; an
    // ASSERT among them could return with the mode still changed.
    _mm_setcsr(saved);
}

TEST_P(ScaledSum, RoundPairMatchesTheSingleConversion)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> values(-1e4, 1e4);
    const double specials[] = {std::nan(""), 0.0, -0.0, 2.5, -2.5, 1e300, -1e300, 3.5};
    for (int trial = 0; trial < 2000; ++trial)
    {
        const int s = std::uniform_int_distribution<int>(-40, 40)(rng);
        double pair[2] = {values(rng), values(rng)};
        // Every fourth trial puts a special value in one slot and leaves an ordinary one beside
        // it, so that a NaN or a limited value can be seen not to disturb its neighbour. Trial 12
        // puts specials[3], 2.5, in slot 1.
        if (trial % 4 == 0)
            pair[trial % 8 == 0 ? 0 : 1] = specials[static_cast<std::size_t>(trial / 4) % 8];
        std::int32_t out[2] = {1, 1};
        set().scaledSum.roundPairToInt32Scaled(pair, out, s);
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_EQ(out[k], set().scaledSum.roundToInt32Scaled(&pair[k], s)) << pair[k] << ", s " << s;
            // The rule: scale, clamp (NaN to the low end), round to nearest.
            const double v = pair[k] * std::ldexp(1.0, -s);
            // NaN is tested first because fmin and fmax return their other argument for it, which
            // would send it to the high end. Limiting before the cast keeps the conversion in
            // range.
            const double expected =
                std::isnan(v) ? -2147483648.0 : std::nearbyint(std::fmax(std::fmin(v, 2147483647.0), -2147483648.0));
            ASSERT_EQ(out[k], static_cast<std::int32_t>(expected)) << pair[k] << ", s " << s;
        }
    }
}

// Sets are chosen by sumDouble alone, yet the tests call the 16-bit sums and both conversions too,
// so a set that offers it needs them all.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ScaledSum, scaledSum.sumDouble);
} // namespace scaled_sum_test
