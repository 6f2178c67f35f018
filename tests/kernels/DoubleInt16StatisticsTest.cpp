// The standard deviations, value-only extremes and byte lookup of doubles,
// 16-bit integers and bytes, in every set that has them: against long
// double and exact 64-bit integer oracles, at every length to 70 (and across
// the 16-bit sums' 65536-element blocks) and at every byte offset, next to
// inaccessible pages.

#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace doubleInt16StatisticsTest
{
// Runs each statistics kernel on input copied into guarded buffers and compares what it writes
// with a slow reference computed in the test. kernels() gives the family of the set under test,
// placed() puts the input at a chosen byte offset, and the expected value comes from one of the
// two deviation oracles, the standard library's extremes, a plain table loop or a literal. The
// random data has fixed seeds, so a failure repeats. Deviations need at least two elements, while
// the extremes and the lookup start at one.
class DoubleInt16Statistics : public KernelSetTest
{
protected:
    const DoubleInt16StatisticsFamily& kernels() const { return set().doubleInt16Statistics; }
};

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The offset counts bytes, not elements, so an odd one leaves doubles and 16-bit values
// misaligned. The size asked for is exactly that of the values, with no spare elements to hide an
// overrun.
template <typename T>
GuardedBuffer placed(const std::vector<T>& values, std::size_t offset, GuardSide side = GuardSide::after)
{
    GuardedBuffer buffer(values.size() * sizeof(T), offset, side, 16);
    buffer.assign(values);
    return buffer;
}

// The sample standard deviation in long double.
long double stdDevOracle(const std::vector<double>& x)
{
    // The mean is finished before the deviations are summed, so no two large sums cancel as they
    // can in the one-pass formula. The last division is by n - 1: a single element would give 0 /
    // 0, so callers pass two or more.
    long double mean = 0.0L;
    for (double v : x)
        mean += v;
    mean /= static_cast<long double>(x.size());
    long double squares = 0.0L;
    for (double v : x)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<long double>(x.size() - 1));
}

// The 16-bit standard deviation from exact sums, by the kernel's formula
// from there on (its one rounding of the sums to double is part of the
// result), in the default rounding mode.
std::int32_t stdDevInt16Oracle(const std::vector<std::int16_t>& x, int s)
{
    // 64 bits hold both sums exactly: a square is at most 2^30, so the longest input here, 200003
    // elements, reaches about 2.1e14. That is below 2^53, so the conversions to double are exact
    // for these inputs too, and rounding starts at the product with n.
    std::int64_t sum = 0;
    std::int64_t squares = 0;
    for (std::int16_t v : x)
    {
        sum += v;
        squares += std::int64_t{v} * v;
    }
    const double n = static_cast<double>(x.size());
    const double s1 = static_cast<double>(sum);
    // This is n times the sum of squares minus the square of the sum; divided by n * (n - 1) it is
    // the sample variance. Rounding of the products could leave a small negative difference for
    // nearly constant input, which must become 0 before the root is taken.
    double num = static_cast<double>(squares) * n - s1 * s1;
    if (!(num > 0.0))
        num = 0.0;
    // ldexp multiplies by 2^-s, so a positive s shrinks the result. The limit is applied while the
    // value is still a double, because converting one beyond the 32-bit range to an integer is
    // undefined. nearbyint takes ties to even.
    const double scaled = std::ldexp(std::sqrt(num / (n * (n - 1.0))), -s);
    return static_cast<std::int32_t>(std::nearbyint(std::min(scaled, 2147483647.0)));
}

TEST_P(DoubleInt16Statistics, DoubleStdDevOfKnownArrays)
{
    double result = 0.0;
    const std::vector<double> ramp = {1.0, 2.0, 3.0, 4.0};
    // The mean is 2.5 and the squared deviations add up to 5, so the result is sqrt(5 / 3), about
    // 1.29099. Offset 8 repeats this where the data is aligned to 8 bytes but not to 16.
    for (std::size_t offset : {0u, 8u})
    {
        GuardedBuffer b = placed(ramp, offset);
        kernels().computeStdDevDouble(b.as<double>(), 4, &result);
        EXPECT_DOUBLE_EQ(result, 1.2909944487358056) << "offset " << offset;
    }
    // -2.75 and its sum over 37 elements, -101.75, are both exact in binary, so the deviation has
    // to be exactly 0 and not merely small.
    const std::vector<double> same(37, -2.75);
    kernels().computeStdDevDouble(same.data(), 37, &result);
    EXPECT_EQ(result, 0.0);
    const std::vector<double> withNan = {1.0, kNan, 3.0};
    kernels().computeStdDevDouble(withNan.data(), 3, &result);
    EXPECT_EQ(result, 0.0);
    // An infinite element makes the mean infinite, and infinity minus infinity is NaN, so this
    // input falls under the same rule as the NaN above: the result is 0, not NaN.
    const std::vector<double> withInfinity = {1.0, std::numeric_limits<double>::infinity(), 3.0};
    kernels().computeStdDevDouble(withInfinity.data(), 3, &result);
    EXPECT_EQ(result, 0.0);
}

TEST_P(DoubleInt16Statistics, DoubleStdDevMatchesLongDoubleAtEveryLengthAndOffset)
{
    std::mt19937 rng(117);
    std::uniform_real_distribution<double> value(-3.0, 5.0);
    for (int n = 2; n <= 70; ++n)
    {
        std::vector<double> x(static_cast<std::size_t>(n));
        for (double& v : x)
            v = value(rng);
        const long double expected = stdDevOracle(x);
        // Offsets 4 and 12 leave the doubles misaligned even for their own size. The starting
        // result of -1 cannot be a deviation, so a kernel that writes nothing fails.
        for (std::size_t offset = 0; offset < 16; offset += 4)
        {
            GuardedBuffer b = placed(x, offset);
            double result = -1.0;
            kernels().computeStdDevDouble(b.as<double>(), n, &result);
            EXPECT_NEAR(result, static_cast<double>(expected), 1e-12 * static_cast<double>(expected))
                << n << " elements at offset " << offset;
        }
    }
}

TEST_P(DoubleInt16Statistics, Int16StdDevOfKnownArraysAndScales)
{
    // The sum is -2 and the squares add up to 4294836226, so the variance is (4 * 4294836226 - 4)
    // / 12 = 1431612075 and its root 37836.65, which rounds to 37837. With s = 4 the root is
    // divided by 16 before rounding: 2364.79 gives 2365. With s = -30 it saturates.
    const std::vector<std::int16_t> spread = {-32768, -32768, 32767, 32767};
    std::int32_t written = 0;
    EXPECT_EQ(kernels().computeStdDevInt16Scaled(spread.data(), 4, &written, 0), 37837);
    EXPECT_EQ(written, 37837);
    EXPECT_EQ(kernels().computeStdDevInt16Scaled(spread.data(), 4, &written, 4), 2365);
    EXPECT_EQ(kernels().computeStdDevInt16Scaled(spread.data(), 4, &written, -30), 2147483647);
    // Scale factors whose factor is 0 or infinite.
    EXPECT_EQ(kernels().computeStdDevInt16Scaled(spread.data(), 4, &written, 1023), 0);
    EXPECT_EQ(kernels().computeStdDevInt16Scaled(spread.data(), 4, &written, -1024), 2147483647);

    // Exact sums across the 65536-element blocks: a nonzero deviation of
    // one part in 2^32 would show.
    for (std::size_t offset : {0u, 2u, 6u, 1u})
    {
        // 70000 elements leave 4464 for a second block. Their sum, -2293760000, does not fit in 32
        // bits, and n times the sum of squares equals the squared sum, 4.9e9 * 2^30, so exactly 0
        // must come out.
        GuardedBuffer b = placed(std::vector<std::int16_t>(70000, -32768), offset);
        EXPECT_EQ(kernels().computeStdDevInt16Scaled(b.as<std::int16_t>(), 70000, &written, 0), 0)
            << "offset " << offset;
        EXPECT_EQ(written, 0);
    }
}

TEST_P(DoubleInt16Statistics, Int16StdDevMatchesExactSumsAtEveryLengthOffsetAndScale)
{
    std::mt19937 rng(118);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<int> lengths;
    for (int n = 2; n <= 70; ++n)
        lengths.push_back(n);
    // One short of a block, a whole block and one past it; then 15 past one block, 18 past two and
    // 3395 past three, so sums are carried over block edges and followed by different tails.
    for (int n : {65535, 65536, 65537, 65551, 131090, 200003})
        lengths.push_back(n);
    for (int n : lengths)
    {
        std::vector<std::int16_t> x(static_cast<std::size_t>(n));
        // Mostly extreme values, so that the sums need all their bits.
        for (std::int16_t& v : x)
            v = static_cast<std::int16_t>(value(rng) < 0 ? -32768 + value(rng) % 16 : 32767 - value(rng) % 16);
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            if (n > 70 && offset % 5 != 0)
                continue;
            GuardedBuffer b = placed(x, offset);
            // The factor 2^20 saturates once the deviation reaches 2048, while a short input with
            // its values close together still gives a result in range.
            for (int s : {0, 3, -2, -20})
            {
                std::int32_t written = 0;
                const std::int32_t result = kernels().computeStdDevInt16Scaled(b.as<std::int16_t>(), n, &written, s);
                ASSERT_EQ(result, stdDevInt16Oracle(x, s)) << n << " elements at offset " << offset << ", s = " << s;
                ASSERT_EQ(written, result);
            }
        }
    }
}

TEST_P(DoubleInt16Statistics, DoubleExtremesAtEveryLengthAndOffset)
{
    std::mt19937 rng(119);
    std::uniform_real_distribution<double> value(-1.0e6, 1.0e6);
    for (int n = 1; n <= 70; ++n)
    {
        std::vector<double> x(static_cast<std::size_t>(n));
        for (double& v : x)
            v = value(rng);
        // The extremes at every position in turn, over the lengths.
        x[static_cast<std::size_t>(n * 7 % n)] = 2.0e6;
        x[static_cast<std::size_t>(n * 3 % n)] = n == 1 ? 2.0e6 : -2.0e6;
        const double expectedMax = *std::max_element(x.begin(), x.end());
        const double expectedMin = *std::min_element(x.begin(), x.end());
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            // A page after the data catches reads past the end; a page before it catches reads
            // ahead of the start.
            for (GuardSide side : {GuardSide::after, GuardSide::before})
            {
                GuardedBuffer b = placed(x, offset, side);
                double found = 0.0;
                kernels().findMaxValueDouble(b.as<double>(), n, &found);
                EXPECT_EQ(found, expectedMax) << n << " elements at offset " << offset;
                kernels().findMinValueDouble(b.as<double>(), n, &found);
                EXPECT_EQ(found, expectedMin) << n << " elements at offset " << offset;
            }
        }
    }
}

TEST_P(DoubleInt16Statistics, DoubleExtremesReplaceNanLanes)
{
    // The expected values are literals because std::max_element would keep a leading NaN: each
    // comparison with it is false.
    const std::vector<double> x = {kNan, 1.0, 2.0};
    for (std::size_t offset : {0u, 8u, 4u})
    {
        GuardedBuffer b = placed(x, offset);
        double found = 0.0;
        kernels().findMaxValueDouble(b.as<double>(), 3, &found);
        EXPECT_EQ(found, 2.0) << "offset " << offset;
        kernels().findMinValueDouble(b.as<double>(), 3, &found);
        EXPECT_EQ(found, 1.0) << "offset " << offset;
    }
    // One element at an address with bit 3 set: the accumulator alone.
    GuardedBuffer one = placed(std::vector<double>{-7.5}, 8);
    double found = 0.0;
    kernels().findMaxValueDouble(one.as<double>(), 1, &found);
    EXPECT_EQ(found, -7.5);
}

TEST_P(DoubleInt16Statistics, Int16ExtremesWithTheExtremeAtEveryPositionAndOffset)
{
    std::mt19937 rng(120);
    // Staying within 30000 of zero keeps the random values clear of the planted 32767 and -32768,
    // so each planted extreme is the only one of its kind.
    std::uniform_int_distribution<int> value(-30000, 30000);
    std::vector<int> lengths;
    for (int n = 1; n <= 70; ++n)
        lengths.push_back(n);
    lengths.push_back(1000);
    for (int n : lengths)
    {
        std::vector<std::int16_t> x(static_cast<std::size_t>(n));
        for (std::int16_t& v : x)
            v = static_cast<std::int16_t>(value(rng));
        for (int at = 0; at < n; at += (n > 70 ? 37 : 1))
        {
            std::vector<std::int16_t> y = x;
            y[static_cast<std::size_t>(at)] = 32767;
            // The opposite extreme sits half a length away, wrapping round: with n = 10 and at = 7
            // it goes to index 2. The two indices differ from n = 2 on; with one element they
            // coincide, and 32767 is both maximum and minimum.
            y[static_cast<std::size_t>((at + n / 2) % n)] = n == 1 ? 32767 : -32768;
            const std::int16_t expectedMax = *std::max_element(y.begin(), y.end());
            const std::int16_t expectedMin = *std::min_element(y.begin(), y.end());
            for (std::size_t offset = 0; offset < 16; ++offset)
            {
                GuardedBuffer b = placed(y, offset, at % 2 == 0 ? GuardSide::after : GuardSide::before);
                std::int16_t found = 0;
                kernels().findMaxValueInt16(b.as<std::int16_t>(), n, &found);
                ASSERT_EQ(found, expectedMax) << n << " elements, maximum at " << at << ", offset " << offset;
                kernels().findMinValueInt16(b.as<std::int16_t>(), n, &found);
                ASSERT_EQ(found, expectedMin)
                    << n << " elements, minimum at " << (at + n / 2) % n << ", offset " << offset;
            }
        }
    }
}

TEST_P(DoubleInt16Statistics, LookupWithIdentityInvertingAndRandomTables)
{
    std::vector<std::uint8_t> identity(256);
    std::iota(identity.begin(), identity.end(), 0);
    std::vector<std::uint8_t> inverting(256);
    for (int k = 0; k < 256; ++k)
        inverting[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(255 - k);
    std::mt19937 rng(121);
    std::vector<std::uint8_t> shuffled = identity;
    // A shuffled identity is still a permutation, as are the other two tables, so two different
    // input bytes never share an output and a wrong index cannot go unnoticed.
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const std::vector<std::uint8_t>* table : {&identity, &inverting, &shuffled})
    {
        for (int n = 1; n <= 70; ++n)
        {
            std::vector<std::uint8_t> x(static_cast<std::size_t>(n));
            for (std::uint8_t& v : x)
                v = static_cast<std::uint8_t>(byte(rng));
            std::vector<std::uint8_t> expected(x.size());
            for (std::size_t k = 0; k < x.size(); ++k)
                expected[k] = (*table)[x[k]];
            for (std::size_t offset = 0; offset < 8; ++offset)
            {
                GuardedBuffer src = placed(x, offset);
                // Multiplying by 3 modulo 8 visits the eight destination offsets once each, as 0,
                // 3, 6, 1, 4, 7, 2, 5, and makes them differ from the source offset except at 0
                // and 4.
                GuardedBuffer dst = placed(std::vector<std::uint8_t>(x.size(), 0xA5), (offset * 3) % 8);
                kernels().applyLookupTableUInt8(src.as<std::uint8_t>(), dst.as<std::uint8_t>(), n, table->data());
                ASSERT_EQ(dst.values<std::uint8_t>(), expected) << n << " bytes at offset " << offset;
                // The source has to be compared before the next call, which runs in place and
                // overwrites it.
                ASSERT_EQ(src.values<std::uint8_t>(), x);
                ASSERT_TRUE(dst.guardsIntact());
                kernels().applyLookupTableUInt8(src.as<std::uint8_t>(), src.as<std::uint8_t>(), n, table->data());
                ASSERT_EQ(src.values<std::uint8_t>(), expected) << n << " bytes in place at offset " << offset;
            }
        }
    }
}

// The tests call the family's other members without checking for null, so a set that takes part
// through computeStdDevDouble has to supply those as well.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(DoubleInt16Statistics, doubleInt16Statistics.computeStdDevDouble);
} // namespace doubleInt16StatisticsTest
