// The SSE4 set's divisions of other element types and its sums are the SSE3
// set's steps under the SSE4 names: the same bytes and flags for random data
// at every length to 70 and every alignment, the byte division by a
// constant (widened by a byte shuffle there) included. Its own int16
// division gives the exactly rounded quotient.

#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace sse4_divisions_match_sse3_test
{
// Feeds the same random bytes to matching SSE3 and SSE4 routines and demands identical destination
// bytes and return values; a last test checks the SSE4 int16 division against quotients computed
// in long double. expectSameResults drives the comparisons: a caller gives it element sizes and a
// lambda that picks the set by its bool, and it supplies lengths, offsets and guarded arrays.
// Sizes list the sources first and the destination last, and the lambda indexes its pointers in
// that order. Where a routine returns nothing, the lambda returns 0 and the bytes alone decide.
constexpr int kLongest = 70;

class Sse4DivisionsMatchSse3 : public Sse4KernelTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, as it may already skip the test; the check below then leaves
        // that skip alone. A skip raised in SetUp keeps the test body from running.
        Sse4KernelTest::SetUp();
        if (!IsSkipped() && !sse3Available())
            GTEST_SKIP() << "this processor does not run the sse3 set";
    }
};

// Random bytes for `count` elements of `size` bytes, with zero elements
// one time in eight (zero divisors and zero constants' rules).
std::vector<unsigned char> randomBytes(std::mt19937& rng, int count, std::size_t size)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * size);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    // Random bytes alone would make a 16-bit element zero only once in 65536 draws, so whole
    // elements are cleared on purpose. For complex data an element is the pair, so both parts
    // become zero together.
    for (int k = 0; k < count; ++k)
        if (rng() % 8 == 0)
            std::memset(bytes.data() + static_cast<std::size_t>(k) * size, 0, size);
    return bytes;
}

// The guards are placed by GuardedBuffer; the callers check them after the routine has run.
GuardedBuffer guardedBytes(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    GuardedBuffer buffer(bytes.size(), offset, GuardSide::after, 16);
    buffer.assign(bytes);
    return buffer;
}

// Runs both sets' members (each a call on untyped arrays: sources, then the
// destination) at every length and alignment: the same bytes and flags.
// `part` is the size an array must be aligned to, `sizes` each array's
// element size.
template <typename Call>
void expectSameResults(std::size_t part, const std::vector<std::size_t>& sizes, Call call)
{
    // Seeded afresh in each call, so the data of one comparison do not depend on which others ran
    // before it.
    std::mt19937 rng(77);
    for (int n = 1; n <= kLongest; ++n)
        for (std::size_t offset = 0; offset < 16; offset += part)
        {
            std::vector<std::vector<unsigned char>> inputs;
            // Stops before the last size, which belongs to the destination. The inputs are made
            // once, outside the loop over the sets, so both sets see the same bytes.
            for (std::size_t k = 0; k + 1 < sizes.size(); ++k)
                inputs.push_back(randomBytes(rng, n, sizes[k]));
            std::vector<unsigned char> results[2];
            int flags[2];
            for (int which = 0; which < 2; ++which)
            {
                std::vector<GuardedBuffer> arrays;
                // Each array gets its own multiple of the offset, so they are usually misaligned
                // differently: offset 6 with three arrays gives 6, 12 and 2. As part divides 16,
                // each result is still a multiple of part.
                for (std::size_t k = 0; k + 1 < sizes.size(); ++k)
                    arrays.push_back(guardedBytes(inputs[k], offset * (k + 1) % 16));
                // The destination starts as zero bytes for both sets, so bytes a routine does not
                // write compare equal.
                arrays.push_back(guardedBytes(std::vector<unsigned char>(static_cast<std::size_t>(n) * sizes.back()),
                                              offset * sizes.size() % 16));
                // Collected only once all the buffers are in the vector, because push_back may
                // move the GuardedBuffer objects while it grows.
                std::vector<void*> pointers;
                for (GuardedBuffer& array : arrays)
                    pointers.push_back(array.data());
                // which is 0 for the SSE3 set and 1 for the SSE4 set; results and flags use the
                // same index.
                flags[which] = call(which == 1, pointers, n);
                // Copied out as raw bytes before the buffers go away at the end of this pass. Byte
                // comparison also covers NaN payloads and the sign of zero.
                results[which] = arrays.back().values<unsigned char>();
                for (GuardedBuffer& array : arrays)
                    ASSERT_TRUE(array.guardsIntact());
            }
            // A failing ASSERT returns from this helper only, so the calling test still goes on to
            // its next routine.
            ASSERT_EQ(results[0], results[1]) << "length " << n << ", offset " << offset;
            ASSERT_EQ(flags[0], flags[1]) << "length " << n << ", offset " << offset;
        }
}

template <typename T>
T* as(void* p)
{
    return static_cast<T*>(p);
}

TEST_F(Sse4DivisionsMatchSse3, FloatDivisions)
{
    expectSameResults(4, {4, 4}, [](bool sse4, const std::vector<void*>& p, int n) {
        const float value = 3.5f;
        return (sse4 ? divideConstantBy_sse4 : divideConstantBy_sse3)(as<float>(p[0]), &value, as<float>(p[1]), n);
    });
    // An element is a pair of floats, 8 bytes, but part is 4: the arrays need only float
    // alignment, so pairs also start halfway between 8-byte boundaries.
    expectSameResults(4, {8, 8, 8}, [](bool sse4, const std::vector<void*>& p, int n) {
        return (sse4 ? divideComplexFloat_sse4 : divideComplexFloat_sse3)(as<float>(p[0]), as<float>(p[1]),
                                                                          as<float>(p[2]), n);
    });
    expectSameResults(8, {8, 8, 8}, [](bool sse4, const std::vector<void*>& p, int n) {
        return (sse4 ? divideDouble_sse4 : divideDouble_sse3)(as<double>(p[0]), as<double>(p[1]), as<double>(p[2]), n);
    });
    expectSameResults(8, {16, 16, 16}, [](bool sse4, const std::vector<void*>& p, int n) {
        return (sse4 ? divideComplexDouble_sse4 : divideComplexDouble_sse3)(as<double>(p[0]), as<double>(p[1]),
                                                                            as<double>(p[2]), n);
    });
}

TEST_F(Sse4DivisionsMatchSse3, ScaledDivisions)
{
    for (const int s : {0, 5, -3, -6, -17, 18})
    {
        SCOPED_TRACE(::testing::Message() << "s " << s);
        // s reaches the routine by capture, since expectSameResults passes only the set, the
        // pointers and the length.
        expectSameResults(4, {4, 4, 4}, [s](bool sse4, const std::vector<void*>& p, int n) {
            return (sse4 ? divideInt32Scaled_sse4 : divideInt32Scaled_sse3)(
                as<std::int32_t>(p[0]), as<std::int32_t>(p[1]), as<std::int32_t>(p[2]), n, s);
        });
        expectSameResults(2, {4, 4, 4}, [s](bool sse4, const std::vector<void*>& p, int n) {
            return (sse4 ? divideComplexInt16Scaled_sse4 : divideComplexInt16Scaled_sse3)(
                as<std::int16_t>(p[0]), as<std::int16_t>(p[1]), as<std::int16_t>(p[2]), n, s);
        });
        expectSameResults(1, {1, 1, 1}, [s](bool sse4, const std::vector<void*>& p, int n) {
            return (sse4 ? divideUInt8Scaled_sse4 : divideUInt8Scaled_sse3)(
                as<std::uint8_t>(p[0]), as<std::uint8_t>(p[1]), as<std::uint8_t>(p[2]), n, s);
        });
        // The middle array holds 32-bit values although part is 2. It is placed at twice the
        // offset, and twice an even number is a multiple of 4, so it keeps its alignment: offset 6
        // puts it at 12.
        expectSameResults(2, {2, 4, 2}, [s](bool sse4, const std::vector<void*>& p, int n) {
            return (sse4 ? divideInt32ByInt16Scaled_sse4 : divideInt32ByInt16Scaled_sse3)(
                as<std::int16_t>(p[0]), as<std::int32_t>(p[1]), as<std::int16_t>(p[2]), n, s);
        });
        // Includes the awkward ends of the range: zero, -1, for which -32768 / -1 = 32768 does not
        // fit in 16 bits, and -32768, which has no positive counterpart.
        for (const std::int16_t v : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{77}, std::int16_t{-32768}})
        {
            expectSameResults(2, {2, 2}, [s, v](bool sse4, const std::vector<void*>& p, int n) {
                (sse4 ? divideByConstantInt16Scaled_sse4
                      : divideByConstantInt16Scaled_sse3)(as<std::int16_t>(p[0]), v, as<std::int16_t>(p[1]), n, s);
                return 0;
            });
            // Two 16-bit parts in one word. The cast to uint16_t stops -1 from sign-extending over
            // the upper part: it gives 0x0005FFFF. For 77 the word is 0x8000004D, with -32768 in
            // the upper part, and for 0 it is 0x00050000, with only one part zero.
            const std::uint32_t word = static_cast<std::uint16_t>(v) | (v == 77 ? 0x80000000u : 0x00050000u);
            expectSameResults(2, {4, 4}, [s, word](bool sse4, const std::vector<void*>& p, int n) {
                (sse4 ? divideByConstantComplexInt16Scaled_sse4 : divideByConstantComplexInt16Scaled_sse3)(
                    as<std::int16_t>(p[0]), word, as<std::int16_t>(p[1]), n, s);
                return 0;
            });
        }
        for (const std::uint8_t v : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{3}, std::uint8_t{200}})
            expectSameResults(1, {1, 1}, [s, v](bool sse4, const std::vector<void*>& p, int n) {
                (sse4 ? divideByConstantUInt8Scaled_sse4
                      : divideByConstantUInt8Scaled_sse3)(as<std::uint8_t>(p[0]), v, as<std::uint8_t>(p[1]), n, s);
                return 0;
            });
    }
    // Outside the loop over s, because this routine takes no scale factor.
    for (const std::uint16_t v : {std::uint16_t{65535}, std::uint16_t{1000}, std::uint16_t{0}})
        expectSameResults(2, {2, 2}, [v](bool sse4, const std::vector<void*>& p, int n) {
            return (sse4 ? divideConstantByUInt16_sse4 : divideConstantByUInt16_sse3)(as<std::uint16_t>(p[0]), v,
                                                                                      as<std::uint16_t>(p[1]), n);
        });
}

TEST_F(Sse4DivisionsMatchSse3, SumsAndConversions)
{
    // The destination has 16 bytes per element, so there is room for two doubles even at n = 1.
    // Whatever lies beyond the sum stays zero and is compared as well.
    expectSameResults(8, {8, 16}, [](bool sse4, const std::vector<void*>& p, int n) {
        (sse4 ? sumDouble_sse4 : sumDouble_sse3)(as<double>(p[0]), n, as<double>(p[1]));
        return 0;
    });
    expectSameResults(2, {2, 16}, [](bool sse4, const std::vector<void*>& p, int n) {
        (sse4 ? sumInt16_sse4 : sumInt16_sse3)(as<std::int16_t>(p[0]), as<double>(p[1]), n);
        return 0;
    });
    expectSameResults(2, {4, 16}, [](bool sse4, const std::vector<void*>& p, int n) {
        (sse4 ? sumComplexInt16_sse4 : sumComplexInt16_sse3)(as<std::int16_t>(p[0]), as<double>(p[1]), n);
        return 0;
    });
    expectSameResults(8, {16, 8}, [](bool sse4, const std::vector<void*>& p, int n) {
        // These two routines take no count, so n serves only to vary the scale factor, from -34 at
        // n = 1 to 35 at n = 70. The first routine is compared through the destination, the second
        // through its return value.
        const int s = n - 35;
        (sse4 ? roundPairToInt32Scaled_sse4 : roundPairToInt32Scaled_sse3)(as<double>(p[0]), as<std::int32_t>(p[1]), s);
        return (sse4 ? roundToInt32Scaled_sse4 : roundToInt32Scaled_sse3)(as<double>(p[0]), s);
    });
}

// The SSE4 set's int16 division at the sizes that take its partial groups
// and its body, every scale factor from -30 to 30: the exactly rounded
// quotient, zero divisors by their rule, the flag zero or not.
TEST_F(Sse4DivisionsMatchSse3, OwnInt16DivisionGivesExactQuotients)
{
    std::mt19937 rng(78);
    struct Shape
    {
        int count;
        std::size_t offset;
    };
    // The offset applies to the destination. Offsets 2, 6 and 14 leave 7, 5 and 1 elements before
    // the next 16-byte boundary, so the three elements of Shape{3, 2} end before reaching it.
    for (const Shape shape : {Shape{17, 0}, Shape{16, 0}, Shape{3, 2}, Shape{40, 6}, Shape{33, 14}})
        for (int s = -30; s <= 30; ++s)
            for (int trial = 0; trial < 20; ++trial)
            {
                std::vector<std::int16_t> a(static_cast<std::size_t>(shape.count));
                std::vector<std::int16_t> b(a.size());
                bool zero = false;
                for (std::size_t k = 0; k < a.size(); ++k)
                {
                    // Even trials use the full 16-bit range, odd ones -30 to 30. The subtraction
                    // wraps in unsigned arithmetic and the cast brings it back: a remainder of 0
                    // becomes -30.
                    a[k] = static_cast<std::int16_t>(trial % 2 == 0 ? rng() : rng() % 61 - 30);
                    // Every third trial takes dividends from -4 to 4. Trial 3 thus has small
                    // values on both sides, while trial 1 divides full-range values by small ones,
                    // which favours saturation.
                    b[k] = static_cast<std::int16_t>(trial % 3 == 0 ? rng() % 9 - 4 : rng());
                    // Trial 1 forces a zero divisor at every fifth element and trial 2 makes all
                    // dividends zero, so both zero rules are met whatever the generator yields.
                    if (trial == 1 && k % 5 == 0)
                        a[k] = 0;
                    if (trial == 2)
                        b[k] = 0;
                    // Taken after the overrides, from the data rather than from the trial number,
                    // because a random divisor can be zero in other trials too.
                    zero = zero || a[k] == 0;
                }
                GuardedBuffer divisor(a.size() * 2, 0, GuardSide::after, 16);
                GuardedBuffer dividend(a.size() * 2, 4, GuardSide::after, 16);
                GuardedBuffer dst(a.size() * 2, shape.offset, GuardSide::after, 16);
                divisor.assign(a);
                dividend.assign(b);
                // The divisor comes first and the dividend second, so element k of dst is b[k] /
                // a[k], scaled.
                const int flag = divideInt16Scaled_sse4(divisor.as<std::int16_t>(), dividend.as<std::int16_t>(),
                                                        dst.as<std::int16_t>(), shape.count, s);
                ASSERT_EQ(flag != 0, zero) << "count " << shape.count << ", s " << s;
                const std::vector<std::int16_t> q = dst.values<std::int16_t>();
                for (std::size_t k = 0; k < a.size(); ++k)
                {
                    std::int64_t expected;
                    // A zero divisor gives 0 for 0 / 0 and otherwise the limit with the dividend's
                    // sign; s plays no part.
                    if (a[k] == 0)
                        expected = b[k] == 0 ? 0 : (b[k] > 0 ? 32767 : -32768);
                    else
                    {
                        // b / a * 2^-s to nearest, ties to even, saturated.
                        const long double exact = std::ldexp(static_cast<long double>(b[k]) / a[k], -s);
                        // nearbyint follows the current rounding mode, so this needs the default
                        // one. With s = 0, 5 / 2 = 2.5 becomes 2 and 7 / 2 = 3.5 becomes 4.
                        const long double rounded = std::nearbyint(exact);
                        // Clamped after rounding: -32768 / -1 with s = 0 is 32768 and is expected
                        // as 32767.
                        expected =
                            rounded > 32767 ? 32767 : (rounded < -32768 ? -32768 : static_cast<std::int64_t>(rounded));
                    }
                    ASSERT_EQ(q[k], expected)
                        << b[k] << " / " << a[k] << ", s " << s << ", count " << shape.count << ", element " << k;
                }
                ASSERT_TRUE(dst.guardsIntact());
            }
}
} // namespace sse4_divisions_match_sse3_test
