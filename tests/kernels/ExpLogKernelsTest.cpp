// The single-precision exponential and logarithm of every set: the entry
// points' checks, the saturating and special values, the logarithm's codes
// and chunks, bit for bit against models of the exponential and of the
// logarithm's group and two-pass paths at every length to 70 and offset, the
// same bits from every set, the accuracy against double references and the
// exponential's MXCSR rule.

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/LogFloatModel.h"

#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace expLogKernelsTest
{
namespace
{
// Runs the exponential and logarithm functions of each kernel set on chosen or random arrays and
// compares every result with a scalar model, a table or a double-precision reference. The entry
// points overwrite their array, so a test keeps its inputs in a second container and computes the
// expected values from there. expModel depends on the value alone, while logModel also needs the
// array's length and real address, because these decide which elements take the group path and
// which the two-pass path. The parameterized tests get their functions from set(); the last test
// instead runs several sets side by side and compares them with one another.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr std::uint32_t kQuietNanBits = 0x7FC00000u;
constexpr std::uint32_t kNegativeLogBits = 0xFFC00000u;
constexpr std::uint32_t kNegativeInfinityBits = 0xFF800000u;
constexpr int kLongestModelled = 70;
constexpr int kLogChunk = 256;
// This is 8 bytes for each of the 256 elements of a chunk. The tests that call logKernel directly
// pass at most 70 elements, so they stay within one chunk.
constexpr std::size_t kLogScratchBytes = 2048;

class ExpLog : public KernelSetTest
{
};

std::uintptr_t address(const GuardedBuffer& buffer)
{
    // The address is turned into an integer so that logModel can take it modulo 4 and modulo 16.
    return reinterpret_cast<std::uintptr_t>(buffer.data());
}

bool sameBits(float a, float b)
{
    // Two NaNs that both carry the sign bit count as equal whatever their payload. A NaN without
    // the sign bit must match bit for bit, so the quieted result 0x7FC00000 is still checked
    // exactly.
    return floatBits(a) == floatBits(b) ||
           (std::isnan(a) && std::isnan(b) && (floatBits(a) & 0x80000000u) != 0 && (floatBits(b) & 0x80000000u) != 0);
}

// ---- Exponential model ----

float expModel(float x)
{
    const std::uint32_t b = floatBits(x);
    // A NaN fails this comparison and goes on to the next test, while minus infinity passes it and
    // gives +0.0. The bound itself is included in the saturated range.
    if (x <= floatFromBits(0xC2AEAC4Au))
        return 0.0f;
    // Comparing the bits as a signed integer picks out large positive values, +inf and NaNs
    // without the sign bit in one test. Inputs with the sign bit are negative as integers and fall
    // through, so a NaN with the sign bit runs through the arithmetic below and comes out as a
    // NaN.
    if (static_cast<std::int32_t>(b) > 0x42AE3333)
        return b > 0x7F800000u ? floatFromBits(kQuietNanBits) : kInfinity;
    // This is 1.5 * 2^23, where neighbouring floats are 1 apart. Adding it rounds x / ln 2 to an
    // integer k that lands in the low bits of t, and subtracting it again gives k as a float. For
    // x = 1 the quotient is about 1.44, t is 12582913 and kf is 1.
    const float magic = 12582912.0f;
    const float t = x * floatFromBits(0x3FB8AA3Bu) + magic;
    const float kf = t - magic;
    // The remainder r = x - k * ln 2 is taken in two steps. The first factor has few significant
    // bits, so its product with kf is exact for every k in range, and the second adds back the
    // small difference. For x = 1 this gives 1 - 0.693359 + 0.000212, about 0.30685. Merging the
    // steps or changing their order would change the rounding and break the bitwise comparison.
    const float r = (x + kf * floatFromBits(0xBF318000u)) + kf * floatFromBits(0x395E8083u);
    const float a = r * r + 10.0f;
    // With a = r^2 + 10, p is the odd part 60r + r^3 and c below is the even part 120 + 12r^2. The
    // quotient (c + p) / (c - p) then approximates e^r, and both sums share the same two terms.
    const float p = r * (a + 50.0f);
    const float c = 12.0f * a;
    const float numerator = c + p;
    const float denominator = c - p;
    const float y0 = reciprocalEstimate(denominator);
    // One Newton step refines the estimate: a relative error e in y0 becomes about e^2 in y. The
    // quotient is therefore not correctly rounded, which is why e^0 is tested with a tolerance and
    // not for equality with 1.
    const float y = y0 * (2.0f - denominator * y0);
    // The shift keeps only the low 9 bits of t, moves k into the exponent field and lets the sum
    // wrap, which yields 2^k. For k = 1, t is 0x4B400001 and the sum is 0x40000000, or 2.0; for k
    // = -1, t is 0x4B3FFFFF and the sum wraps to 0x3F000000, or 0.5. The two cutoffs above keep k
    // between -126 and 126, so the scale is a normal float.
    const float scale = floatFromBits(0x3F800000u + (floatBits(t) << 23));
    return numerator * y * scale;
}

// ---- Logarithm models ----

// The kernel on `x` placed at `where`: its paths decided by the address.
int logModel(std::vector<float>& x, std::uintptr_t where)
{
    int code = 0;
    const std::size_t n = x.size();
    // Short arrays go through groups alone. So does an address that is not a multiple of 4, since
    // stepping by whole floats can never bring it to a 16-byte boundary.
    if (n < 32 || where % 4 != 0)
    {
        logFloatGroupModel(x, 0, n, code);
        return code;
    }
    // Counts the elements before the next 16-byte boundary, from 0 to 3. An address 4 past a
    // boundary gives 12 / 4 = 3; the outer modulo turns the 16 of an aligned address into 0.
    const std::size_t head = (16 - where % 16) % 16 / 4;
    const std::size_t blocks = (n - head) / 8;
    // Head, blocks and tail run in ascending order and hand the same code along, because the
    // result must name the first bad element of the whole array. The tail holds at most 7
    // elements: 40 elements with a head of 3 make 4 blocks and leave 5.
    logFloatGroupModel(x, 0, head, code);
    for (std::size_t b = 0; b < blocks; ++b)
        logFloatBlockModel(x, head + 8 * b, code);
    logFloatGroupModel(x, head + 8 * blocks, n - head - 8 * blocks, code);
    return code;
}

// ---- Inputs ----

// Positive normal values over the whole exponent range, with zeros,
// negatives, infinities, NaNs and subnormals among them when `specials`.
std::vector<float> logInputs(std::mt19937& rng, std::size_t n, bool specials)
{
    static const std::uint32_t kSpecials[] = {0x00000000u, 0x80000000u, 0xBF800000u, 0x7F800000u, 0x7FC00000u,
                                              0x7FA00000u, 0xFFC00000u, 0x00000001u, 0x007FFFFFu, 0x00400000u,
                                              0x7F7FFFFFu, 0x00800000u, 0x3F800000u, 0x0DA24260u};
    // The draw is uniform over bit patterns, not over values, so small and large exponents turn up
    // equally often. A uniform draw over values would almost never produce a small number.
    std::uniform_int_distribution<std::uint32_t> normal(0x00800000u, 0x7F7FFFFFu);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kSpecials) - 1);
    std::uniform_int_distribution<int> oneIn(0, 9);
    std::vector<float> x(n);
    // About one element in ten is special. Without `specials` the short circuit skips the oneIn
    // draw, so the two modes consume the generator differently.
    for (float& v : x)
        v = floatFromBits(specials && oneIn(rng) == 0 ? kSpecials[pick(rng)] : normal(rng));
    return x;
}

std::vector<float> expInputs(std::mt19937& rng, std::size_t n, bool specials)
{
    // Both cutoffs of expModel are listed with the float next to each, so an off-by-one in a
    // comparison shows up as a saturated or an unsaturated result.
    static const std::uint32_t kSpecials[] = {0xC2AEAC4Au, 0xC2AEAC49u, 0x42AE3333u, 0x42AE3334u, 0x7F800000u,
                                              0xFF800000u, 0x7FC00000u, 0x7FA00000u, 0xFFC00000u, 0x80000000u};
    // The range reaches past both cutoffs, so ordinary draws also saturate now and then.
    std::uniform_real_distribution<float> range(-90.0f, 90.0f);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kSpecials) - 1);
    std::uniform_int_distribution<int> oneIn(0, 9);
    std::vector<float> x(n);
    for (float& v : x)
        v = specials && oneIn(rng) == 0 ? floatFromBits(kSpecials[pick(rng)]) : range(rng);
    return x;
}

std::string hex(float x)
{
    // Ten characters and the terminator fit in the 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", floatBits(x));
    return text;
}

// ---- Entry points ----

TEST_P(ExpLog, EntryPointsReportNullBeforeLengthAndTouchNothingOnError)
{
    for (auto entry : {set().expLog.applyExp, set().expLog.applyLog})
    {
        float x[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        // Both arguments are bad here, so the status shows which check comes first: the null
        // pointer must win over the length.
        EXPECT_EQ(entry(nullptr, -1), kernelNullPointer);
        EXPECT_EQ(entry(nullptr, 4), kernelNullPointer);
        EXPECT_EQ(entry(x, 0), kernelBadLength);
        EXPECT_EQ(entry(x, -1), kernelBadLength);
        EXPECT_EQ(x[0], 1.0f);
        EXPECT_EQ(x[3], 4.0f);
    }
}

// ---- Exponential ----

TEST_P(ExpLog, ExpSaturatesAndHandlesNansInEveryLane)
{
    struct Case
    {
        std::uint32_t input;
        std::uint32_t expected; // 0xFFFFFFFF: any NaN; 0: +0.0 exactly
        double about;           // when nonzero: near it, within 7e-7 of e^x
    };
    // clang-format off
    const Case cases[] = {
        {0xC2AEAC4Au, 0x00000000u, 0.0},             // -87.3365021
        {0xFF800000u, 0x00000000u, 0.0},             // -inf
        {0xC2AEAC49u, 0x00000001u, 1.17555e-38},     // the next float above
        {0x42AE3333u, 0x00000001u, 6.7150417e37},    // 87.0999985
        {0x42AE3334u, 0x7F800000u, 0.0},             // the next float above
        {floatBits(87.2f), 0x7F800000u, 0.0},
        {floatBits(88.0f), 0x7F800000u, 0.0},
        {floatBits(1e30f), 0x7F800000u, 0.0},
        {0x7F800000u, 0x7F800000u, 0.0},
        {0x7FC00000u, 0x7FC00000u, 0.0},
        {0x7FA00000u, 0x7FC00000u, 0.0}, // a signalling NaN is quieted
        {0x7F800001u, 0x7FC00000u, 0.0},
        {0xFFC00000u, 0xFFFFFFFFu, 0.0},
    };
    // clang-format on
    for (const Case& c : cases)
        for (std::size_t lane = 0; lane < 7; ++lane)
        {
            SCOPED_TRACE(::testing::Message() << "input " << hex(floatFromBits(c.input)) << " at " << lane);
            std::vector<float> x(7, 0.5f);
            x[lane] = floatFromBits(c.input);
            ASSERT_EQ(set().expLog.applyExp(x.data(), 7), kernelOk);
            const float y = x[lane];
            // The values 0xFFFFFFFF and 0x00000001 are markers in the table, not expected bits.
            // The first asks for any NaN, the second for the two ratio checks.
            if (c.expected == 0xFFFFFFFFu)
                EXPECT_TRUE(std::isnan(y));
            else if (c.expected == 0x00000001u)
            {
                // Ratios are compared because one result is near 1e-38, where any absolute
                // tolerance would accept zero. The looser bound allows for the few digits written
                // in the table; the second check is the tight one.
                EXPECT_NEAR(y / c.about, 1.0, 1e-5) << y;
                EXPECT_NEAR(y / std::exp(static_cast<double>(floatFromBits(c.input))), 1.0, 7e-7) << y;
            }
            else
                EXPECT_EQ(floatBits(y), c.expected);
            for (std::size_t k = 0; k < 7; ++k)
            {
                if (k != lane)
                {
                    // The neighbours hold 0.5 and must get their usual result, so a special value
                    // may not leak into other lanes.
                    EXPECT_NEAR(x[k], std::exp(0.5), 1e-6);
                }
            }
        }
}

TEST_P(ExpLog, ExpOfZeroIsWithinFourTenMillionthsOfOne)
{
    std::vector<float> x = {0.0f, -0.0f, 0.0f, -0.0f, 0.0f};
    ASSERT_EQ(set().expLog.applyExp(x.data(), 5), kernelOk);
    for (float y : x)
        EXPECT_NEAR(y, 1.0f, 4e-7f);
}

TEST_P(ExpLog, ExpWritesExactlyItsCountAndReadsNoFurther)
{
    for (int n : {1, 2, 3, 5})
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << " offset " << offset);
            const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(n);
            // The source has no spare bytes after its last float, so reading past the count runs
            // into the guarded side.
            GuardedBuffer src(bytes, offset, GuardSide::after, 16);
            // The destination is one float longer and placed 4 bytes further along, so source and
            // destination never share their alignment modulo 16. The extra float keeps the 0x5C
            // fill unless the kernel writes beyond n.
            GuardedBuffer dst(bytes + sizeof(float), (offset + 4) % 16, GuardSide::after, 16);
            for (int i = 0; i < n; ++i)
                src.set<float>(static_cast<std::size_t>(i), 0.25f * static_cast<float>(i + 1));
            dst.fill(0x5C);
            set().expLog.expKernel(src.as<float>(), dst.as<float>(), n);
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(floatBits(dst.get<float>(static_cast<std::size_t>(i))),
                          floatBits(expModel(0.25f * static_cast<float>(i + 1))));
            EXPECT_EQ(dst.get<std::uint32_t>(static_cast<std::size_t>(n)), 0x5C5C5C5Cu);
            EXPECT_TRUE(dst.guardsIntact());

            // The same input is run again through the in-place entry point, and its last element
            // is compared with the result of the separate-destination call.
            GuardedBuffer inPlace(bytes, offset, GuardSide::after, 16);
            inPlace.assign(src.values<float>());
            ASSERT_EQ(set().expLog.applyExp(inPlace.as<float>(), n), kernelOk);
            EXPECT_EQ(inPlace.values<float>().back(), dst.get<float>(static_cast<std::size_t>(n - 1)));
            EXPECT_TRUE(inPlace.guardsIntact());
        }
}

TEST_P(ExpLog, ExpMatchesItsModelBitForBitAtEveryLengthAndOffset)
{
    // The fixed seed makes a failing length and offset come up again on the next run.
    std::mt19937 rng(61);
    for (int n = 1; n <= kLongestModelled; ++n)
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << " offset " << offset);
            const std::vector<float> x = expInputs(rng, static_cast<std::size_t>(n), true);
            GuardedBuffer buffer(sizeof(float) * x.size(), offset, GuardSide::after, 16);
            buffer.assign(x);
            ASSERT_EQ(set().expLog.applyExp(buffer.as<float>(), n), kernelOk);
            for (std::size_t i = 0; i < x.size(); ++i)
                ASSERT_TRUE(sameBits(buffer.get<float>(i), expModel(x[i])))
                    << "element " << i << " of " << hex(x[i]) << ": " << hex(buffer.get<float>(i)) << " against "
                    << hex(expModel(x[i]));
        }
}

// Bits 0x1F of MXCSR are the invalid, denormal, divide-by-zero, overflow and underflow flags, and
// 0x20 is the precision flag.
TEST_P(ExpLog, ExpClearsTheFiveFlagsAndKeepsPrecisionAndControl)
{
    struct Case
    {
        const char* name;
        float input;
        unsigned entry;
    };
    // The last entry value combines round-toward-zero (0x6000), flush-to-zero (0x8000) and five
    // raised flags. It also leaves the invalid-operation mask 0x80 clear, so its input has to be
    // an ordinary number: an invalid operation would trap.
    const Case cases[] = {
        {"overflow", 1e30f, kDefaultMxcsr},
        {"underflow", -1e30f, kDefaultMxcsr},
        {"NaN", floatFromBits(0x7FA00000u), kDefaultMxcsr},
        {"flags set on entry", 1.0f, kDefaultMxcsr | kMxcsrFlags},
        {"other control bits", 2.0f, 0x1F00u | 0x6000u | 0x8000u | 0x1Fu},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float x[5] = {c.input, 0.5f, c.input, -3.0f, c.input};
        // MXCSR is read straight after the call and restored before any assertion. Other
        // floating-point work in between could raise flags, and the test framework would otherwise
        // run under the altered control bits.
        setMxcsr(c.entry);
        set().expLog.applyExp(x, 5);
        const unsigned after = mxcsr();
        setMxcsr(kDefaultMxcsr);
        EXPECT_EQ(after & 0x1Fu, 0u);
        EXPECT_EQ(after & ~kMxcsrFlags, c.entry & ~kMxcsrFlags);
        // A precision flag that was set on entry must survive. If it was clear, either outcome is
        // accepted, because inexact arithmetic may raise it.
        if ((c.entry & 0x20u) != 0)
        {
            EXPECT_NE(after & 0x20u, 0u);
        }
    }
}

TEST_P(ExpLog, ExpIsWithinSixUlpOverItsRange)
{
    std::mt19937 rng(62);
    // The bounds lie just inside the two cutoffs, so no sample saturates and the ulp distance is
    // taken between finite values.
    std::uniform_real_distribution<float> range(-87.33f, 87.09f);
    std::vector<float> x(4096);
    for (float& v : x)
        v = range(rng);
    std::vector<float> y = x;
    ASSERT_EQ(set().expLog.applyExp(y.data(), static_cast<int>(y.size())), kernelOk);
    std::int64_t worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        worst = std::max(worst, ulpDistance(y[i], static_cast<float>(std::exp(static_cast<double>(x[i])))));
    EXPECT_LE(worst, 6);
    RecordProperty("worstUlp", static_cast<int>(worst));
}

// ---- Logarithm ----

TEST_P(ExpLog, LogSpecialValuesOnBothPaths)
{
    struct Case
    {
        std::uint32_t input;
        std::uint32_t expected; // 0xFFFFFFFF: the double reference within 2 ulp
        int code;
    };
    // clang-format off
    const Case cases[] = {
        {0x3F800000u, 0x00000000u, 0},           // 1.0: exactly 0
        {0x40000000u, 0x3F317218u, 0},           // 2.0: exactly ln 2
        {0x00000000u, kNegativeInfinityBits, 2}, // +0.0
        {0x80000000u, kNegativeLogBits, 4},      // -0.0
        {0xBF800000u, kNegativeLogBits, 4},      // -1.0
        {0xFF800000u, kNegativeLogBits, 4},      // -inf
        {0xFFC00000u, kNegativeLogBits, 4},      // a NaN with the sign bit
        {0x7FC00000u, 0x7FC00000u, 0},           // a quiet NaN stays
        {0x7FC12345u, 0x7FC12345u, 0},
        {0x7FA00000u, 0x7FE00000u, 0}, // a signalling NaN is quieted
        {0x7F800001u, 0x7FC00001u, 0},
        {0x7F800000u, 0x7F800000u, 0}, // +inf stays
        {floatBits(1e30f), 0xFFFFFFFFu, 0},
        {floatBits(1e-30f), 0xFFFFFFFFu, 0},
        {0x7F7FFFFFu, 0xFFFFFFFFu, 0},
        {0x00800000u, 0xFFFFFFFFu, 0},
        {0x00000001u, 0xFFFFFFFFu, 0}, // subnormals get their logarithm
        {0x00400000u, 0xFFFFFFFFu, 0},
        {0x007FFFFFu, 0xFFFFFFFFu, 0},
        {0x00012345u, 0xFFFFFFFFu, 0},
    };
    // clang-format on
    // Where the value lands with 64 elements on a 16-byte boundary: the
    // two-pass body (0, 5, 40) and the last group (63); alone: a group.
    alignas(16) float x[64];
    for (const Case& c : cases)
    {
        const float input = floatFromBits(c.input);
        // The value -1 stands for an array of a single element, which is below 32 and so takes the
        // group path.
        for (int where : {0, 5, 40, 63, -1})
        {
            SCOPED_TRACE(::testing::Message() << "input " << hex(input) << " at " << where);
            const int n = where < 0 ? 1 : 64;
            const std::size_t at = where < 0 ? 0 : static_cast<std::size_t>(where);
            // The array is refilled each time because the previous call replaced it with
            // logarithms.
            for (float& v : x)
                v = 1.5f;
            x[at] = input;
            // Code 2 becomes the log-of-zero warning and code 4 the log-of-negative warning. These
            // are warnings, not errors: the results are still written and are checked below.
            const KernelStatus expectedStatus =
                c.code == 0 ? kernelOk : (c.code == 2 ? kernelWarnLogOfZero : kernelWarnLogOfNegative);
            ASSERT_EQ(set().expLog.applyLog(x, n), expectedStatus);
            // The reference is computed in double, where the subnormal float inputs are ordinary
            // normal numbers.
            if (c.expected == 0xFFFFFFFFu)
                EXPECT_LE(ulpDistance(x[at], static_cast<float>(std::log(static_cast<double>(input)))), 2)
                    << hex(x[at]);
            else
                EXPECT_EQ(floatBits(x[at]), c.expected) << hex(x[at]);
            for (int k = 0; k < n; ++k)
            {
                if (static_cast<std::size_t>(k) != at)
                {
                    EXPECT_LE(ulpDistance(x[k], static_cast<float>(std::log(1.5))), 2);
                }
            }
        }
    }
}

TEST_P(ExpLog, LogCodeNamesTheFirstBadElementAndEveryElementIsWritten)
{
    struct Case
    {
        std::vector<float> input;
        std::vector<std::uint32_t> expected; // 0xFFFFFFFF: about 1
        int code;
    };
    const float e = static_cast<float>(std::exp(1.0));
    // The first two cases hold the same values in opposite order and expect 4 and then 2. A kernel
    // that combined the codes with OR would return 6 for both, and one that kept the largest would
    // return 4 for both.
    const std::vector<Case> cases = {
        {{-1.0f, 0.0f}, {kNegativeLogBits, kNegativeInfinityBits}, 4},
        {{0.0f, -1.0f}, {kNegativeInfinityBits, kNegativeLogBits}, 2},
        {{1.0f, e, 0.0f, -1.0f, floatFromBits(kQuietNanBits)},
         {0u, 0xFFFFFFFFu, kNegativeInfinityBits, kNegativeLogBits, kQuietNanBits},
         2},
    };
    alignas(16) unsigned char scratch[kLogScratchBytes];
    for (const Case& c : cases)
    {
        std::vector<float> x = c.input;
        EXPECT_EQ(set().expLog.logKernel(x.data(), static_cast<int>(x.size()), scratch), c.code);
        for (std::size_t i = 0; i < x.size(); ++i)
            if (c.expected[i] == 0xFFFFFFFFu)
                EXPECT_NEAR(x[i], 1.0f, 1e-7f);
            else
                EXPECT_EQ(floatBits(x[i]), c.expected[i]) << "element " << i;
    }
}

TEST_P(ExpLog, LogMatchesThePathModelsBitForBitAtEveryLengthAndOffset)
{
    std::mt19937 rng(63);
    alignas(16) unsigned char scratch[kLogScratchBytes];
    std::size_t bodyDiffers = 0;
    for (bool specials : {false, true})
        for (int n = 1; n <= kLongestModelled; ++n)
            for (std::size_t offset = 0; offset < 16; ++offset)
            {
                SCOPED_TRACE(::testing::Message() << "count " << n << " offset " << offset << " specials " << specials);
                const std::vector<float> x = logInputs(rng, static_cast<std::size_t>(n), specials);
                GuardedBuffer buffer(sizeof(float) * x.size(), offset, GuardSide::after, 16);
                buffer.assign(x);
                std::vector<float> expected = x;
                // The model works in place on `expected` and takes the buffer's actual address, so
                // it chooses the same head and blocks as the kernel must.
                const int expectedCode = logModel(expected, address(buffer));
                std::vector<float> groupsOnly = x;
                int ignored = 0;
                // A second model run uses groups for the whole array. The count below shows how
                // often the choice of path changes the bits; it can only grow for arrays of 32 or
                // more elements at an address that is a multiple of 4.
                logFloatGroupModel(groupsOnly, 0, x.size(), ignored);
                for (std::size_t i = 0; i < x.size(); ++i)
                    bodyDiffers += floatBits(groupsOnly[i]) != floatBits(expected[i]) ? 1 : 0;

                ASSERT_EQ(set().expLog.logKernel(buffer.as<float>(), n, scratch), expectedCode);
                for (std::size_t i = 0; i < x.size(); ++i)
                    ASSERT_EQ(floatBits(buffer.get<float>(i)), floatBits(expected[i]))
                        << "element " << i << " of " << hex(x[i]);
                ASSERT_TRUE(buffer.guardsIntact());
            }
    // The data tells the paths apart: a kernel on the wrong path fails.
    EXPECT_GT(bodyDiffers, 20u);
}

TEST_P(ExpLog, LogHeadBodyAndTailSplitAsTheAddressDecides)
{
    // 40 elements 4 bytes past a boundary: 3 group elements, 32 in the
    // body, 5 in groups; 31 elements or a misaligned array: groups only.
    std::mt19937 rng(64);
    alignas(16) unsigned char scratch[kLogScratchBytes];
    struct Case
    {
        int n;
        std::size_t offset;
        std::size_t head;
        std::size_t body;
    };
    // The split is written out by hand here instead of being computed by logModel, so the
    // arithmetic there is not taken for granted. An aligned array of 40 has no head and exactly 5
    // blocks, which leaves no tail.
    for (const Case& c : {Case{40, 4, 3, 32}, Case{31, 0, 31, 0}, Case{40, 2, 40, 0}, Case{40, 0, 0, 40}})
    {
        SCOPED_TRACE(::testing::Message() << "count " << c.n << " offset " << c.offset);
        const std::vector<float> x = logInputs(rng, static_cast<std::size_t>(c.n), false);
        GuardedBuffer buffer(sizeof(float) * x.size(), c.offset, GuardSide::after, 16);
        buffer.assign(x);
        std::vector<float> expected = x;
        int code = 0;
        logFloatGroupModel(expected, 0, c.head, code);
        for (std::size_t b = 0; b < c.body / 8; ++b)
            logFloatBlockModel(expected, c.head + 8 * b, code);
        logFloatGroupModel(expected, c.head + c.body, x.size() - c.head - c.body, code);
        // The inputs are drawn without specials, so they are all positive and normal and the code
        // must be 0.
        ASSERT_EQ(set().expLog.logKernel(buffer.as<float>(), c.n, scratch), 0);
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_EQ(floatBits(buffer.get<float>(i)), floatBits(expected[i])) << "element " << i;
    }
}

TEST_P(ExpLog, LogChunksKeepTheFirstChunksCode)
{
    struct Case
    {
        int n;
        int zeroAt;
        int negativeAt;
        KernelStatus expected;
    };
    // clang-format off
    const Case cases[] = {
        {300, 290, 10, kernelWarnLogOfNegative},
        {300, 290, -1, kernelWarnLogOfZero},
        {300, 280, 290, kernelWarnLogOfZero},
        {600, 500, 300, kernelWarnLogOfNegative},
        {600, 100, 300, kernelWarnLogOfZero},
        {600, -1, -1, kernelOk},
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.n << " elements, zero at " << c.zeroAt << ", negative at " << c.negativeAt);
        std::vector<float> x(static_cast<std::size_t>(c.n), 2.0f);
        if (c.zeroAt >= 0)
            x[static_cast<std::size_t>(c.zeroAt)] = 0.0f;
        if (c.negativeAt >= 0)
            x[static_cast<std::size_t>(c.negativeAt)] = -2.0f;
        EXPECT_EQ(set().expLog.applyLog(x.data(), c.n), c.expected);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const int at = static_cast<int>(i);
            // Every element is checked, including those after the bad one and in later chunks, so
            // a warning must not stop the work early. The filler 2.0 is used because its logarithm
            // has known exact bits.
            const std::uint32_t expected = at == c.zeroAt       ? kNegativeInfinityBits
                                           : at == c.negativeAt ? kNegativeLogBits
                                                                : 0x3F317218u;
            ASSERT_EQ(floatBits(x[i]), expected) << "element " << i;
        }
    }
}

// Measured on these inputs: 2 on the body, 1 on groups (the bounds stated
// for the method are about 4 and 2).
TEST_P(ExpLog, LogIsWithinTwoUlpOnTheBodyAndOneOnGroups)
{
    std::mt19937 rng(65);
    alignas(16) float x[kLogChunk];
    struct Path
    {
        const char* name;
        int count; // 256 aligned elements: all body; 31: groups only
        std::int64_t bound;
    };
    for (const Path& path : {Path{"body", kLogChunk, 2}, Path{"groups", 31, 1}})
    {
        SCOPED_TRACE(path.name);
        std::int64_t worst = 0;
        for (int round = 0; round < 16; ++round)
        {
            const std::vector<float> values = logInputs(rng, kLogChunk, false);
            std::copy(values.begin(), values.end(), x);
            // The body path makes one call over all 256 elements. The group path makes 8 calls of
            // 31, covering 248 elements and leaving the last 8 of each round unused.
            for (int start = 0; start + path.count <= kLogChunk; start += path.count)
            {
                ASSERT_EQ(set().expLog.applyLog(x + start, path.count), kernelOk);
                for (int i = start; i < start + path.count; ++i)
                    worst = std::max(worst, ulpDistance(x[i], static_cast<float>(std::log(static_cast<double>(
                                                                  values[static_cast<std::size_t>(i)])))));
                if (path.count == kLogChunk)
                    break;
            }
        }
        EXPECT_LE(worst, path.bound);
        RecordProperty(std::string("worstUlp_") + path.name, static_cast<int>(worst));
    }
}

// Sets are chosen by applyExp alone, yet the tests also call expKernel, applyLog and logKernel
// without a check. A set that offers applyExp must therefore provide all four.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ExpLog, expLog.applyExp);

// ---- Across the sets ----

TEST(ExpLogAcrossSets, EverySetGivesTheSameBits)
{
    std::vector<KernelSetDescriptor> sets;
    for (const KernelSetDescriptor& set :
         kernelSetsWith([](const KernelSetDescriptor& s) { return s.expLog.applyExp != nullptr; }))
        if (set.runsHere())
            sets.push_back(set);
    // With a single usable set there is nothing to compare, so the test is reported as skipped and
    // not as passed.
    if (sets.size() < 2)
        GTEST_SKIP() << "fewer than two sets with the exponential run here";

    std::mt19937 rng(66);
    // The lengths fall on both sides of the limits: 31 stays on groups, 40 and 69 can use the
    // body, 256 fills one logarithm chunk and 300 needs a second.
    for (int n : {1, 7, 31, 40, 69, 256, 300})
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << " offset " << offset);
            const std::vector<float> logIn = logInputs(rng, static_cast<std::size_t>(n), true);
            const std::vector<float> expIn = expInputs(rng, static_cast<std::size_t>(n), true);
            std::vector<std::vector<float>> logOut;
            std::vector<std::vector<float>> expOut;
            std::vector<KernelStatus> logStatus;
            for (const KernelSetDescriptor& set : sets)
            {
                GuardedBuffer buffer(sizeof(float) * static_cast<std::size_t>(n), offset, GuardSide::after, 16);
                buffer.assign(logIn);
                logStatus.push_back(set.expLog.applyLog(buffer.as<float>(), n));
                logOut.push_back(buffer.values<float>());
                // The buffer is reused for the exponential, so the logarithm's results have to be
                // copied out before this line overwrites them.
                buffer.assign(expIn);
                set.expLog.applyExp(buffer.as<float>(), n);
                expOut.push_back(buffer.values<float>());
            }
            // Comparing each set with the first is enough, since equality of bits carries over
            // between the others.
            for (std::size_t s = 1; s < sets.size(); ++s)
            {
                SCOPED_TRACE(sets[s].name + " against " + sets[0].name);
                EXPECT_EQ(logStatus[s], logStatus[0]);
                for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
                {
                    // Raw bits are compared here without the allowance of sameBits, so the sets
                    // must agree on NaN payloads too, even for NaNs with the sign bit.
                    ASSERT_EQ(floatBits(logOut[s][i]), floatBits(logOut[0][i])) << "log element " << i;
                    ASSERT_EQ(floatBits(expOut[s][i]), floatBits(expOut[0][i])) << "exp element " << i;
                }
            }
        }
}
} // namespace
} // namespace expLogKernelsTest
