// The double-precision logarithms of every set with them: within one unit in
// the last place of long double references over the whole exponent range,
// subnormals and the neighbourhood of 1 included; the special values, the
// code of the first bad element, an odd last element computed alone; the
// float results the double ones rounded; and the table behind them.

#include "kernels/common/LogDoubleTable.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace logDoubleKernelsTest
{
namespace
{
constexpr std::uint64_t kDoubleNegativeInfinity = 0xFFF0000000000000u;
constexpr std::uint64_t kDoubleInfinity = 0x7FF0000000000000u;
constexpr std::uint64_t kDoubleLogOfNegative = 0xFFF8000000000000u;
constexpr std::uint64_t kDoubleQuietBit = 0x0008000000000000u;

class LogDouble : public KernelSetTest
{
};

// |y - reference| in units of the doubles' spacing at the reference.
long double ulpError(double y, long double reference)
{
    int exponent = 0;
    std::frexp(static_cast<double>(reference), &exponent);
    const long double ulp = std::ldexp(1.0L, exponent - 53);
    return std::fabs(static_cast<long double>(y) - reference) / ulp;
}

// Positive finite doubles: normal ones with random bits over the whole
// exponent range, ones within 2^-6 of 1 (where the result comes from the
// reduced argument alone) and subnormals.
std::vector<double> logDoubleInputs(std::mt19937_64& rng, std::size_t n)
{
    std::uniform_int_distribution<std::uint64_t> normal(0x0010000000000000u, 0x7FEFFFFFFFFFFFFFu);
    std::uniform_int_distribution<std::uint64_t> subnormal(1u, 0x000FFFFFFFFFFFFFu);
    std::uniform_real_distribution<double> nearOne(1.0 - 0x1p-6, 1.0 + 0x1p-6);
    std::uniform_int_distribution<int> kind(0, 9);
    std::vector<double> x(n);
    for (double& v : x)
    {
        const int k = kind(rng);
        v = k < 7 ? doubleFromBits(normal(rng)) : k < 9 ? nearOne(rng) : doubleFromBits(subnormal(rng));
    }
    return x;
}

TEST_P(LogDouble, WithinOneUlpOfLongDoubleAndTheFloatResultIsTheDoubleRounded)
{
    std::mt19937_64 rng(140);
    const std::vector<double> x = logDoubleInputs(rng, 1 << 16);
    std::vector<double> y(x.size());
    std::vector<float> yFloat(x.size());
    const int n = static_cast<int>(x.size());
    ASSERT_EQ(set().logDouble.logDouble(x.data(), y.data(), n), 0);
    ASSERT_EQ(set().logDouble.logDoubleToFloat(x.data(), yFloat.data(), n), 0);
    long double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const long double reference = std::log(static_cast<long double>(x[i]));
        const long double error = ulpError(y[i], reference);
        worst = std::max(worst, error);
        ASSERT_LE(error, 1.0L) << "ln " << x[i] << " = " << y[i] << " against " << static_cast<double>(reference);
        ASSERT_EQ(floatBits(yFloat[i]), floatBits(static_cast<float>(y[i]))) << "element " << i;
        ASSERT_LE(ulpDistance(yFloat[i], static_cast<float>(reference)), 1);
    }
    RecordProperty("worstMilliUlp", static_cast<int>(worst * 1000));
}

TEST_P(LogDouble, ExactAtOneAndPowersOfTwoWithinOneUlp)
{
    std::vector<double> x = {1.0, 2.0, 0.5, 0x1p1023, 0x1p-1022, 0x1p-1074, 1.0 + 0x1p-52, 1.0 - 0x1p-53};
    std::vector<double> y(x.size());
    ASSERT_EQ(set().logDouble.logDouble(x.data(), y.data(), static_cast<int>(x.size())), 0);
    EXPECT_EQ(doubleBits(y[0]), 0u);
    for (std::size_t i = 1; i < x.size(); ++i)
        EXPECT_LE(ulpError(y[i], std::log(static_cast<long double>(x[i]))), 1.0L) << x[i];
}

TEST_P(LogDouble, TwoGivesTheSumOfTheTwoPartsOfLn2)
{
    // x = 2: exponent 1, table entry 0, reduced argument 0; the result is
    // the high and low parts of ln 2 added, the double nearest ln 2.
    const double x[3] = {2.0, 2.0, 2.0};
    double y[3] = {};
    float yFloat[3] = {};
    ASSERT_EQ(set().logDouble.logDouble(x, y, 3), 0);
    ASSERT_EQ(set().logDouble.logDoubleToFloat(x, yFloat, 3), 0);
    const double ln2 = logDoubleTable[64][2] + logDoubleTable[64][3];
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(doubleBits(y[i]), doubleBits(ln2)) << "element " << i;
        EXPECT_EQ(floatBits(yFloat[i]), floatBits(static_cast<float>(ln2))) << "element " << i;
    }
    EXPECT_NEAR(y[0], 0.693147180559945, 1e-15);
    EXPECT_EQ(ln2, static_cast<double>(std::log(2.0L)));
}

struct SpecialCase
{
    std::uint64_t input;
    std::uint64_t expected; // 1: any quiet NaN with the sign bit clear; 0x0...2: within 1 ulp
    int code;
};

constexpr std::uint64_t kAnyPositiveQuietNan = 1;
constexpr std::uint64_t kComputed = 2;

const SpecialCase kSpecialCases[] = {
    {0x0000000000000000u, kDoubleNegativeInfinity, 2}, // +0.0
    {0x8000000000000000u, kDoubleLogOfNegative, 4},    // -0.0
    {0xBFF0000000000000u, kDoubleLogOfNegative, 4},    // -1.0
    {0x8000000000000001u, kDoubleLogOfNegative, 4},    // the negative subnormal nearest 0
    {kDoubleNegativeInfinity, kDoubleLogOfNegative, 4},
    {0xFFF8000000000000u, kDoubleLogOfNegative, 4}, // a NaN with the sign bit
    {kDoubleInfinity, kDoubleInfinity, 0},          // +inf stays
    {0x7FF8000000000000u, kAnyPositiveQuietNan, 0}, // a quiet NaN stays a NaN
    {0x7FF0000000000001u, kAnyPositiveQuietNan, 0}, // a signalling NaN comes out quiet
    {0x7FF4000000000000u, kAnyPositiveQuietNan, 0},
    {0x0000000000000001u, kComputed, 0}, // subnormals, the smallest whose high word is 0
    {0x00000000FFFFFFFFu, kComputed, 0},
    {0x0000000100000000u, kComputed, 0},
    {0x000FFFFFFFFFFFFFu, kComputed, 0},
    {0x0008000000000000u, kComputed, 0},
    {0x7FEFFFFFFFFFFFFFu, kComputed, 0},
};

void expectSpecialDouble(const SpecialCase& c, double y)
{
    if (c.expected == kComputed)
        EXPECT_LE(ulpError(y, std::log(static_cast<long double>(doubleFromBits(c.input)))), 1.0L) << y;
    else if (c.expected == kAnyPositiveQuietNan)
        EXPECT_TRUE(std::isnan(y) && !std::signbit(y) && (doubleBits(y) & kDoubleQuietBit) != 0)
            << std::hex << doubleBits(y);
    else
        EXPECT_EQ(doubleBits(y), c.expected) << std::hex << doubleBits(y);
}

void expectSpecialFloat(const SpecialCase& c, float y)
{
    if (c.expected == kComputed)
        EXPECT_LE(ulpDistance(y, static_cast<float>(std::log(static_cast<long double>(doubleFromBits(c.input))))), 1)
            << y;
    else if (c.expected == kAnyPositiveQuietNan)
        EXPECT_TRUE(std::isnan(y) && !std::signbit(y) && (floatBits(y) & 0x00400000u) != 0) << std::hex << floatBits(y);
    else
        // The double's special results narrowed: -inf, 0xFFC00000 and +inf.
        EXPECT_EQ(floatBits(y), floatBits(static_cast<float>(doubleFromBits(c.expected)))) << std::hex << floatBits(y);
}

TEST_P(LogDouble, SpecialValuesInEveryLaneAndAsTheOddLastElement)
{
    // Five elements: the value in either lane of a pair or as the last
    // element, paired with 1.0.
    constexpr int kCount = 5;
    const double filler = 1.5;
    const long double fillerLog = std::log(1.5L);
    for (const SpecialCase& c : kSpecialCases)
        for (int at = 0; at < kCount; ++at)
        {
            SCOPED_TRACE(::testing::Message() << "input 0x" << std::hex << c.input << std::dec << " at " << at);
            std::vector<double> x(kCount, filler);
            x[static_cast<std::size_t>(at)] = doubleFromBits(c.input);
            std::vector<double> y(kCount);
            std::vector<float> yFloat(kCount);
            EXPECT_EQ(set().logDouble.logDouble(x.data(), y.data(), kCount), c.code);
            EXPECT_EQ(set().logDouble.logDoubleToFloat(x.data(), yFloat.data(), kCount), c.code);
            expectSpecialDouble(c, y[static_cast<std::size_t>(at)]);
            expectSpecialFloat(c, yFloat[static_cast<std::size_t>(at)]);
            for (int k = 0; k < kCount; ++k)
                if (k != at)
                {
                    EXPECT_LE(ulpError(y[static_cast<std::size_t>(k)], fillerLog), 1.0L);
                }
        }
}

TEST_P(LogDouble, CodeNamesTheFirstBadElementAndEveryElementIsWritten)
{
    struct Case
    {
        std::vector<double> input;
        int code;
    };
    const double e = std::exp(1.0);
    const std::vector<Case> cases = {
        {{-1.0, 0.0}, 4},
        {{0.0, -1.0}, 2},
        {{1.0, e, 0.0, -1.0, doubleFromBits(0x7FF8000000000000u)}, 2},
        {{2.0, 3.0, 4.0, 5.0, 6.0, -7.0, 0.0}, 4}, // the negative in a pair, the zero last
        {{2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 0.0}, 2},
    };
    for (const Case& c : cases)
    {
        const int n = static_cast<int>(c.input.size());
        std::vector<double> y(c.input.size(), 99.0);
        std::vector<float> yFloat(c.input.size(), 99.0f);
        EXPECT_EQ(set().logDouble.logDouble(c.input.data(), y.data(), n), c.code);
        EXPECT_EQ(set().logDouble.logDoubleToFloat(c.input.data(), yFloat.data(), n), c.code);
        for (std::size_t i = 0; i < c.input.size(); ++i)
        {
            const double x = c.input[i];
            const std::uint64_t expected = x == 0.0  ? kDoubleNegativeInfinity
                                           : x < 0.0 ? kDoubleLogOfNegative
                                                     : doubleBits(y[i]);
            EXPECT_EQ(doubleBits(y[i]), expected) << "element " << i;
            if (x > 0.0 && !std::isnan(x))
            {
                EXPECT_LE(ulpError(y[i], std::log(static_cast<long double>(x))), 1.0L) << "element " << i;
            }
            EXPECT_EQ(floatBits(yFloat[i]), floatBits(static_cast<float>(y[i]))) << "element " << i;
        }
    }
}

TEST_P(LogDouble, EveryCountAndOffsetWritesItsElementsAloneAsInAnyPairing)
{
    // An element's result depends on nothing but the element: the results
    // of a call match those of the same values one place later in a longer
    // call, whatever the count and alignment. The page after the source
    // catches a read past an odd last element; the guard after the
    // destination a write past it.
    std::mt19937_64 rng(141);
    for (int n = 1; n <= 9; ++n)
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << " offset " << offset);
            const std::vector<double> x = logDoubleInputs(rng, static_cast<std::size_t>(n));
            std::vector<double> shifted(x.size() + 1, 3.0);
            std::copy(x.begin(), x.end(), shifted.begin() + 1);
            std::vector<double> reference(shifted.size());
            std::vector<float> referenceFloat(shifted.size());
            ASSERT_EQ(set().logDouble.logDouble(shifted.data(), reference.data(), n + 1), 0);
            ASSERT_EQ(set().logDouble.logDoubleToFloat(shifted.data(), referenceFloat.data(), n + 1), 0);

            const std::size_t bytes = sizeof(double) * x.size();
            GuardedBuffer src(bytes, offset, GuardSide::after, 16);
            src.assign(x);
            GuardedBuffer dst(bytes, (offset + 8) % 16, GuardSide::after, 16);
            GuardedBuffer dstFloat(sizeof(float) * x.size(), offset, GuardSide::after, 16);
            ASSERT_EQ(set().logDouble.logDouble(src.as<double>(), dst.as<double>(), n), 0);
            ASSERT_EQ(set().logDouble.logDoubleToFloat(src.as<double>(), dstFloat.as<float>(), n), 0);
            for (std::size_t i = 0; i < x.size(); ++i)
            {
                EXPECT_EQ(doubleBits(dst.get<double>(i)), doubleBits(reference[i + 1])) << "element " << i;
                EXPECT_EQ(floatBits(dstFloat.get<float>(i)), floatBits(referenceFloat[i + 1])) << "element " << i;
            }
            EXPECT_TRUE(dst.guardsIntact());
            EXPECT_TRUE(dstFloat.guardsIntact());
        }
}

TEST_P(LogDouble, ACountOfZeroOrLessTouchesNothing)
{
    const double x[2] = {2.0, 3.0};
    double y[2] = {7.0, 7.0};
    float yFloat[2] = {7.0f, 7.0f};
    for (int n : {0, -1})
    {
        EXPECT_EQ(set().logDouble.logDouble(x, y, n), 0);
        EXPECT_EQ(set().logDouble.logDoubleToFloat(x, yFloat, n), 0);
    }
    EXPECT_EQ(y[0], 7.0);
    EXPECT_EQ(yFloat[1], 7.0f);
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(LogDouble, logDouble.logDouble);

// ---- The table ----

TEST(LogDoubleTable, EntriesAreTwelveBitReciprocalsWithTheirLogarithmsInTwoParts)
{
    for (int k = 0; k <= 64; ++k)
    {
        SCOPED_TRACE(::testing::Message() << "entry " << k);
        const double* entry = logDoubleTable[k];
        // 1 / (1 + k/64) to the nearest multiple of 2^-12, stored twice.
        const long double exact = 64.0L / (64 + k);
        EXPECT_EQ(entry[0], static_cast<double>(std::round(exact * 4096) / 4096));
        EXPECT_EQ(entry[1], entry[0]);
        // -ln c: a high part on the 2^-42 grid and the rest.
        const double high = entry[2];
        const double low = entry[3];
        EXPECT_EQ(high * 0x1p42, std::round(high * 0x1p42));
        EXPECT_LE(std::fabs(low), 0x1p-43);
        const long double reference = -std::log(static_cast<long double>(entry[0]));
        EXPECT_LE(std::fabs(static_cast<long double>(high) + static_cast<long double>(low) - reference), 0x1p-62L);
    }
    EXPECT_EQ(logDoubleTable[0][2], 0.0);
    EXPECT_EQ(logDoubleTable[0][3], 0.0);
    EXPECT_EQ(logDoubleTable[64][0], 0.5);
}
} // namespace
} // namespace logDoubleKernelsTest
