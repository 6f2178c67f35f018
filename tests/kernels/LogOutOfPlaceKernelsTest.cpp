// The out-of-place single-precision logarithm of every set with it: the
// special values and the code of the first bad element; bit for bit against
// models of the group path (a division per element) and the two-pass path
// (one division for two), each within 2 ulp of long double (4 near 1), at every count
// and offset with the path the addresses decide; the work area exactly as
// large as the two-pass path needs, and the source left alone; the set's
// in-place kernel's bits and code on an array at the destination's address.

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/LogFloatModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace log_out_of_place_test
{
constexpr std::uint32_t kMinusInfinityBits = 0xFF800000u;
constexpr std::uint32_t kLogOfNegativeBits = 0xFFC00000u;
constexpr std::uint32_t kInfinityBits = 0x7F800000u;

class LogOutOfPlace : public KernelSetTest
{
};

// `head` elements by groups, `body` by blocks of 8, the rest by groups.
std::vector<float> pathModel(const std::vector<float>& x, std::size_t head, std::size_t body, int& code)
{
    std::vector<float> y = x;
    code = 0;
    logFloatGroupModel(y, 0, head, code);
    for (std::size_t b = head; b < head + body; b += 8)
        logFloatBlockModel(y, b, code);
    logFloatGroupModel(y, head + body, x.size() - head - body, code);
    return y;
}

// The elements of the two-pass path for these addresses: (head, body).
std::pair<std::size_t, std::size_t> pathsFor(std::size_t n, std::size_t srcOffset, std::size_t dstOffset)
{
    if (n < 32 || dstOffset % 4 != 0 || srcOffset % 16 != dstOffset % 16)
        return {0, 0};
    const std::size_t head = (16 - dstOffset % 16) % 16 / 4;
    return {head, (n - head) / 8 * 8};
}

struct LogRun
{
    std::vector<float> y;
    int code;
};

// The kernel with its work area exactly as large as the two-pass path
// needs, a page after every array.
LogRun runLog(const KernelSetDescriptor& set, const std::vector<float>& x, std::size_t srcOffset, std::size_t dstOffset)
{
    const std::size_t n = x.size();
    GuardedBuffer src(4 * n, srcOffset, GuardSide::after, 16);
    src.assign(x);
    GuardedBuffer dst(4 * n, dstOffset, GuardSide::after, 16);
    dst.fill(0x5C);
    GuardedBuffer work(4 * pathsFor(n, srcOffset, dstOffset).second, 0, GuardSide::after, 16);
    const int code =
        set.logOutOfPlace.logFloat(src.as<float>(), dst.as<float>(), static_cast<int>(n), work.as<std::int32_t>());
    EXPECT_TRUE(dst.guardsIntact());
    EXPECT_TRUE(work.guardsIntact());
    const std::vector<float> after = src.values<float>();
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(floatBits(after[i]), floatBits(x[i])) << "the source is left as it was";
    return {dst.values<float>(), code};
}

// Positive normal floats over the whole range, many near 1.
std::vector<float> logInputs(std::mt19937& rng, std::size_t n)
{
    std::uniform_int_distribution<std::uint32_t> normal(0x00800000u, 0x7F7FFFFFu);
    std::uniform_real_distribution<float> nearOne(0.5f, 2.0f);
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = i % 3 == 0 ? nearOne(rng) : floatFromBits(normal(rng));
    return x;
}

// ---- Tests ----

TEST_P(LogOutOfPlace, SpecialValuesAndCodesOnBothPaths)
{
    struct Case
    {
        std::uint32_t input;
        std::uint32_t expected; // 1: computed, within 2 ulp of long double
        int code;
    };
    constexpr std::uint32_t kComputed = 1;
    const Case cases[] = {
        {0x3F800000u, 0x00000000u, 0},                                     // ln 1 = +0
        {0x00000000u, kMinusInfinityBits, 2},                              // +0.0
        {0x80000000u, kLogOfNegativeBits, 4},                              // -0.0
        {0xBF800000u, kLogOfNegativeBits, 4},                              // -1
        {0xFF800000u, kLogOfNegativeBits, 4},                              // -inf
        {0xFFC00001u, kLogOfNegativeBits, 4},                              // a NaN with the sign bit
        {kInfinityBits, kInfinityBits, 0},                                 // +inf stays
        {0x7FC00123u, 0x7FC00123u, 0},                                     // a quiet NaN is copied
        {0x7F800123u, 0x7FC00123u, 0},                                     // a signalling NaN comes out quiet
        {0x00000001u, kComputed, 0},                                       // subnormals
        {0x007FFFFFu, kComputed, 0},          {0x00800000u, kComputed, 0}, // the smallest normal
        {0x7F7FFFFFu, kComputed, 0},                                       // the largest
        {0x1E000000u, kComputed, 0},                                       // exponents just outside -62..63
        {0x60000000u, kComputed, 0},
    };
    // Alone, and in the body of 64 aligned elements.
    for (const Case& c : cases)
        for (std::size_t at : {std::size_t{0}, std::size_t{13}, std::size_t{45}})
        {
            SCOPED_TRACE(::testing::Message() << "input 0x" << std::hex << c.input << std::dec << " at " << at);
            std::vector<float> x(at == 0 ? 1 : 64, 1.5f);
            x[at] = floatFromBits(c.input);
            const LogRun run = runLog(set(), x, 0, 0);
            EXPECT_EQ(run.code, c.code);
            const float y = run.y[at];
            if (c.expected == kComputed)
            {
                EXPECT_LE(ulpDistance(y, static_cast<float>(std::log(static_cast<long double>(x[at])))), 2) << y;
            }
            else
            {
                EXPECT_EQ(floatBits(y), c.expected) << std::hex << floatBits(y);
            }
        }
}

TEST_P(LogOutOfPlace, TheFirstBadElementDecidesTheCode)
{
    struct Case
    {
        std::vector<float> input;
        int code;
    };
    std::vector<float> later(40, 2.0f);
    later[33] = -3.0f; // in the last block of the body
    later[38] = 0.0f;  // in the tail
    const std::vector<Case> cases = {
        {{-1.0f, 0.0f}, 4}, {{0.0f, -1.0f}, 2}, {{1.0f, 2.0f, 0.0f, -1.0f, 3.0f}, 2}, {later, 4}};
    for (const Case& c : cases)
        for (std::size_t offset : {std::size_t{0}, std::size_t{4}, std::size_t{2}})
        {
            SCOPED_TRACE(::testing::Message() << c.input.size() << " elements at offset " << offset);
            const LogRun run = runLog(set(), c.input, offset, offset);
            EXPECT_EQ(run.code, c.code);
            for (std::size_t i = 0; i < c.input.size(); ++i)
            {
                if (c.input[i] == 0.0f)
                {
                    EXPECT_EQ(floatBits(run.y[i]), kMinusInfinityBits) << "element " << i;
                }
                else if (c.input[i] < 0.0f)
                {
                    EXPECT_EQ(floatBits(run.y[i]), kLogOfNegativeBits) << "element " << i;
                }
            }
        }
}

TEST_P(LogOutOfPlace, FollowsThePathModelsAtEveryCountAndOffsetWithinTwoUlp)
{
    std::mt19937 rng(1695);
    const std::size_t offsets[][2] = {{0, 0}, {4, 4}, {12, 12}, {8, 24 % 16}, {4, 8}, {0, 2}, {2, 2}, {6, 6}};
    for (std::size_t n = 1; n <= 70; ++n)
        for (const auto& o : offsets)
        {
            SCOPED_TRACE(::testing::Message()
                         << "count " << n << ", source at " << o[0] << ", destination at " << o[1]);
            std::vector<float> x = logInputs(rng, n);
            // Now and then a special element, so that some block is fixed
            // element by element.
            if (n % 7 == 0)
                x[n / 2] = n % 2 == 0 ? 0.0f : std::numeric_limits<float>::denorm_min();
            const auto [head, body] = pathsFor(n, o[0], o[1]);
            int expectedCode = 0;
            const std::vector<float> expected = pathModel(x, head, body, expectedCode);
            const LogRun run = runLog(set(), x, o[0], o[1]);
            ASSERT_EQ(run.code, expectedCode);
            for (std::size_t i = 0; i < n; ++i)
            {
                ASSERT_EQ(floatBits(run.y[i]), floatBits(expected[i])) << "element " << i << " of " << x[i];
                // Near 1, where the result is small beside the terms it is
                // made of, the two-pass path's shared division costs up to
                // about 4 ulp (the method's bound); 2 elsewhere.
                if (x[i] > 0.0f)
                {
                    const std::int64_t bound = x[i] >= 0.5f && x[i] <= 2.0f ? 4 : 2;
                    ASSERT_LE(ulpDistance(run.y[i], static_cast<float>(std::log(static_cast<long double>(x[i])))),
                              bound)
                        << "element " << i << " of " << x[i];
                }
            }
        }
}

TEST_P(LogOutOfPlace, CountsOf31And32TakeTheirPathsAlignedOrNot)
{
    // Both paths give each result within 2 ulp; where one division serves
    // two elements the result may differ from the group path's, and the
    // models tell which ran.
    std::mt19937 rng(1696);
    for (std::size_t n : {std::size_t{31}, std::size_t{32}})
        for (std::size_t offset : {std::size_t{0}, std::size_t{4}, std::size_t{8}, std::size_t{1}})
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << " offset " << offset);
            const std::vector<float> x = logInputs(rng, n);
            const auto [head, body] = pathsFor(n, offset, offset);
            EXPECT_EQ(body, n == 32 && offset % 4 == 0 ? (offset == 0 ? 32u : 24u) : 0u);
            int code = 0;
            const std::vector<float> expected = pathModel(x, head, body, code);
            const LogRun run = runLog(set(), x, offset, offset);
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_EQ(floatBits(run.y[i]), floatBits(expected[i])) << "element " << i;
        }
}

TEST_P(LogOutOfPlace, GivesTheInPlaceKernelsBitsAndCodeOnAnArrayAtItsAddress)
{
    // The set's in-place kernel on the same values at the destination's
    // address takes the same paths: every result and the code the same.
    std::mt19937 rng(1697);
    const std::uint32_t specials[] = {0x00000000u, 0x80000000u, 0xBF800000u, kInfinityBits,
                                      0x7FC00123u, 0x7F800123u, 0x00000001u, 0x3F800000u};
    for (std::size_t n : {std::size_t{31}, std::size_t{32}, std::size_t{47}, std::size_t{256}})
        for (std::size_t offset : {std::size_t{0}, std::size_t{4}, std::size_t{12}, std::size_t{2}})
        {
            SCOPED_TRACE(::testing::Message() << "count " << n << " offset " << offset);
            std::vector<float> x = logInputs(rng, n);
            for (std::size_t k = 0; k < 3; ++k)
                x[(n / 3 * k + 5 * offset) % n] = floatFromBits(specials[(n + offset + k) % std::size(specials)]);
            const LogRun run = runLog(set(), x, offset, offset);

            GuardedBuffer inPlace(4 * n, offset, GuardSide::after, 16);
            inPlace.assign(x);
            GuardedBuffer scratch(2048, 0, GuardSide::after, 16);
            const int code = set().expLog.logKernel(inPlace.as<float>(), static_cast<int>(n), scratch.data());
            EXPECT_EQ(run.code, code);
            const std::vector<float> y = inPlace.values<float>();
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_EQ(floatBits(run.y[i]), floatBits(y[i])) << "element " << i << " of " << x[i];
        }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(LogOutOfPlace, logOutOfPlace.logFloat);
} // namespace log_out_of_place_test
