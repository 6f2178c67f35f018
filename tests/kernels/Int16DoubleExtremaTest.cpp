// The extremes of int16 blocks against the standard algorithms, those of
// double arrays bit for bit against a scalar model of their four partials
// and their fold, and the element-wise minimum's kernel on its known cases.

#include "tests/kernels/ReductionTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace int16DoubleExtremaTest
{
using Int16s = std::vector<std::int16_t>;
using Doubles = std::vector<double>;

constexpr double kNanD = std::numeric_limits<double>::quiet_NaN();

// A 16-byte aligned block of int16 values.
struct AlignedInt16Block
{
    explicit AlignedInt16Block(const Int16s& values) : buffer(values.size() * sizeof(std::int16_t), 0, GuardSide::after)
    {
        buffer.assign(values);
    }
    const std::int16_t* data() const { return buffer.as<std::int16_t>(); }

    GuardedBuffer buffer;
};

class Int16DoubleExtrema : public KernelSetTest
{
};

TEST_P(Int16DoubleExtrema, Int16BlockExtremesAreTheSmallestAndLargest)
{
    // The generator has a fixed seed, so a failing block comes back identical on the next run.
    const Int16DoubleExtremaFamily& ops = set().int16DoubleExtrema;
    std::mt19937 rng(101);
    // Drawn as int over exactly the int16 range, so the cast below loses nothing.
    std::uniform_int_distribution<int> any(-32768, 32767);
    // Only whole multiples of 16 are tried, from 16 to 256 elements; no other count is exercised
    // here.
    for (unsigned count = 16; count <= 256; count += 16)
    {
        Int16s values(count);
        for (std::int16_t& x : values)
            x = static_cast<std::int16_t>(any(rng));
        const AlignedInt16Block block(values);
        EXPECT_EQ(ops.blockMinInt16(block.data(), count), *std::min_element(values.begin(), values.end()));
        EXPECT_EQ(ops.blockMaxInt16(block.data(), count), *std::max_element(values.begin(), values.end()));
    }

    // Each extreme at every position of two steps.
    for (std::size_t at = 0; at < 32; ++at)
    {
        // Every other element is 7, so the planted value is the sole extreme. The second plant
        // overwrites the first in the same slot, and an element skipped at any position shows up
        // as a result of 7.
        Int16s values(32, 7);
        values[at] = -32768;
        EXPECT_EQ(ops.blockMinInt16(AlignedInt16Block(values).data(), 32), -32768) << at;
        values[at] = 32767;
        EXPECT_EQ(ops.blockMaxInt16(AlignedInt16Block(values).data(), 32), 32767) << at;
    }
    // With nothing but negative values, a maximum accumulated from zero would give 0 instead of
    // -1.
    EXPECT_EQ(ops.blockMaxInt16(AlignedInt16Block(Int16s(16, -1)).data(), 16), -1);
    EXPECT_EQ(ops.blockMinInt16(AlignedInt16Block(Int16s(16, -1)).data(), 16), -1);
}

TEST_P(Int16DoubleExtrema, Int16SearchFindsTheFirstEqualElement)
{
    const Int16DoubleExtremaFamily& ops = set().int16DoubleExtrema;
    for (int at = 0; at < 48; ++at)
    {
        // The search is given no length, so the value sought is present in every round, at the
        // latest in element 47.
        Int16s values(48, 5);
        values[static_cast<std::size_t>(at)] = -2;
        // At the last position the range is empty and nothing is filled.
        std::fill(values.begin() + at + 1, values.end(), -2); // later copies do not count
        const AlignedInt16Block block(values);
        // Only the value's low 16 bits are compared.
        EXPECT_EQ(ops.findValueIndexInt16(block.data(), -2), at);
        // Read as int16, 0xFFFE is -2, and so is the low half of 0x7FFFFFFE, so all three calls
        // must stop at the same element.
        EXPECT_EQ(ops.findValueIndexInt16(block.data(), 0xFFFE), at);
        EXPECT_EQ(ops.findValueIndexInt16(block.data(), 0x7FFFFFFE), at);
    }
}

template <bool Max>
bool takesOver(double p, double x)
{
    // The comparison is negated on purpose: a tie or a NaN on either side makes it false, and x is
    // taken. A partial of NaN meeting 1 becomes 1, while 1 meeting NaN becomes NaN. Rewriting it
    // as p <= x or p >= x would keep p in both cases.
    return !(Max ? p > x : p < x);
}

// Four partials from element 0; element 0 first into P0 at a start 8 bytes
// past a 16-byte boundary; groups of four element by element; the last 0
// to 3 into P0; then op(op(P0, P2), op(P1, P3)), op(a, b) keeping a only
// when strictly beyond. The index: the first element with the result's bits.
template <bool Max>
void modelExtreme(const Doubles& x, std::size_t offset, double& best, int& index)
{
    const auto op = [](double a, double b) { return takesOver<Max>(a, b) ? b : a; };
    const std::size_t n = x.size();
    // Reads x[0] unconditionally, so the array must hold at least one element.
    double p[4] = {x[0], x[0], x[0], x[0]};
    std::size_t i = 0;
    // Folding element 0 in again leaves P0 as it was; what matters is that the groups now start at
    // element 1. With six elements, 1 to 4 go to P0 to P3 and 5 to P0, whereas otherwise 0 to 3
    // are grouped and 4 and 5 both go to P0.
    if (offset % 16 == 8)
    {
        p[0] = op(p[0], x[0]);
        i = 1;
    }
    // The unsigned difference cannot wrap: i is at most 1 at the start, n is at least 1, and i
    // advances only while four elements remain.
    for (; n - i >= 4; i += 4)
        for (std::size_t j = 0; j < 4; ++j)
            p[j] = op(p[j], x[i + j]);
    for (; i < n; ++i)
        p[0] = op(p[0], x[i]);
    // The order of this fold is part of the result, since op is not symmetric: op(NaN, 1) is 1 but
    // op(1, NaN) is NaN, and of two zeros the second is kept.
    best = op(op(p[0], p[2]), op(p[1], p[3]));
    // No bound is needed, because op returns one of its arguments and best is therefore a copy of
    // some element. Comparing with == would run past the end on a NaN and could stop at a zero of
    // the wrong sign.
    for (index = 0; doubleBits(x[static_cast<std::size_t>(index)]) != doubleBits(best); ++index)
    {
    }
}

Doubles awkwardDoubles(std::mt19937& rng, std::size_t count)
{
    // One draw in eight each gives NaN, -0.0 and 0.0; the rest are integers from -3 to 3, so ties
    // are frequent.
    std::uniform_int_distribution<int> pick(0, 7);
    std::uniform_int_distribution<int> small(-3, 3);
    Doubles values(count);
    for (double& x : values)
    {
        const int kind = pick(rng);
        x = kind == 0 ? kNanD : kind == 1 ? -0.0 : kind == 2 ? 0.0 : static_cast<double>(small(rng));
    }
    return values;
}

TEST_P(Int16DoubleExtrema, DoubleExtremesFollowTheirPartialsAtEveryOffset)
{
    const Int16DoubleExtremaFamily& ops = set().int16DoubleExtrema;
    std::mt19937 rng(103);
    std::uniform_real_distribution<double> any(-100.0, 100.0);
    // Starts at 1 because the model has no answer for an empty array.
    for (int n = 1; n <= 70; ++n)
    {
        Doubles plain(static_cast<std::size_t>(n));
        for (double& x : plain)
            x = any(rng);
        const Doubles awkward = awkwardDoubles(rng, static_cast<std::size_t>(n));
        // The cast gives both pointers one type, without which the list's element type could not
        // be deduced.
        for (const Doubles* data : {static_cast<const Doubles*>(&plain), &awkward})
        {
            for (std::size_t offset : allOffsets())
            {
                SCOPED_TRACE(testing::Message() << "length " << n << ", offset " << offset);
                const GuardedBuffer x = placedCopy(*data, offset);
                double best = 1.0;
                int index = -1;
                double expected = 0.0;
                int expectedIndex = 0;
                ops.findMinDouble(x.as<double>(), n, &best, &index);
                modelExtreme<false>(*data, offset, expected, expectedIndex);
                // Compared as bits, since a NaN never equals itself and the two zeros compare
                // equal.
                ASSERT_EQ(doubleBits(best), doubleBits(expected));
                ASSERT_EQ(index, expectedIndex);
                ops.findMaxDouble(x.as<double>(), n, &best, &index);
                modelExtreme<true>(*data, offset, expected, expectedIndex);
                ASSERT_EQ(doubleBits(best), doubleBits(expected));
                ASSERT_EQ(index, expectedIndex);
            }
        }
        // Without NaNs the model is the plain smallest and largest value.
        double best = 0.0;
        int index = 0;
        // The two calls use offsets 0 and 8, so both of the model's starting orders are checked.
        modelExtreme<false>(plain, 0, best, index);
        ASSERT_EQ(best, *std::min_element(plain.begin(), plain.end()));
        modelExtreme<true>(plain, 8, best, index);
        ASSERT_EQ(best, *std::max_element(plain.begin(), plain.end()));
    }
}

TEST_P(Int16DoubleExtrema, DoubleExtremesOfKnownArrays)
{
    const Int16DoubleExtremaFamily& ops = set().int16DoubleExtrema;
    struct Case
    {
        Doubles x;
        bool max;
        double expected;
        int index;
    };
    // For {1.0, -0.0, 0.0} P0 goes from 1.0 to -0.0 to 0.0, as ties take the later value, so the
    // index is 2. For {0.0, -0.0} P0 ends at -0.0, but the fold with P2, still 0.0, brings back
    // 0.0 and index 0.
    const Case cases[] = {
        {{3, 1, 2, 1}, false, 1.0, 1},      {{4.5}, false, 4.5, 0},
        {{0.0, -0.0}, false, 0.0, 0},       {{1.0, -0.0, 0.0}, false, 0.0, 2},
        {{-5, -7}, true, -5.0, 0},          {{1, 3, 3}, true, 3.0, 1},
        {{2, 9, 4, 9, 1, 9}, true, 9.0, 1}, {{2, 1, 4, 1, 1, 0.5}, false, 0.5, 5},
    };
    for (const Case& c : cases)
    {
        for (std::size_t offset : {0, 8})
        {
            SCOPED_TRACE(testing::Message() << "case " << &c - cases << ", offset " << offset);
            const GuardedBuffer x = placedCopy(c.x, offset);
            // No case expects a NaN or index -1, so a result left unwritten fails.
            double best = kNanD;
            int index = -1;
            (c.max ? ops.findMaxDouble : ops.findMinDouble)(x.as<double>(), static_cast<int>(c.x.size()), &best,
                                                            &index);
            EXPECT_EQ(doubleBits(best), doubleBits(c.expected));
            EXPECT_EQ(index, c.index);
        }
    }
}

// The minimum's kernel by its set's name: the source only where strictly
// smaller, at the counts of each of its steps and off the boundaries.
TEST_P(Int16DoubleExtrema, ElementwiseMinimumKeepsTheDestinationUnlessStrictlySmaller)
{
    const ExtremumFamily& ops = set().extremum;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::size_t offset : {0, 4, 8, 12, 2})
    {
        // One element per rule: 1 replaces 2, a NaN source leaves 2, a NaN destination stays, and
        // -0.0 does not replace 0.0 because it is not smaller.
        GuardedBuffer dst = placedCopy(std::vector<float>{2.0f, 2.0f, nan, 0.0f}, offset);
        const GuardedBuffer src = placedCopy(std::vector<float>{1.0f, nan, 3.0f, -0.0f}, (offset + 4) % 16);
        ops.takeMinFloat(src.as<float>(), dst.as<float>(), 4);
        const std::vector<float> result = dst.values<float>();
        EXPECT_EQ(floatBits(result[0]), floatBits(1.0f));
        EXPECT_EQ(floatBits(result[1]), floatBits(2.0f));
        EXPECT_TRUE(std::isnan(result[2]));
        EXPECT_EQ(floatBits(result[3]), floatBits(0.0f));
    }
    std::mt19937 rng(107);
    for (int n : {1, 2, 3, 5, 33})
    {
        const std::vector<float> a = uniformFloats(rng, static_cast<std::size_t>(n));
        const std::vector<float> b = uniformFloats(rng, static_cast<std::size_t>(n));
        std::vector<float> expected = b;
        for (std::size_t i = 0; i < expected.size(); ++i)
            expected[i] = a[i] < b[i] ? a[i] : b[i];
        for (std::size_t offset : allOffsets())
        {
            GuardedBuffer dst = placedCopy(b, offset);
            // The source offset exceeds the destination's by 2 * offset + 1 before wrapping, an
            // odd number, so the two never share an alignment.
            const GuardedBuffer src = placedCopy(a, (offset * 3 + 1) % 32);
            ops.takeMinFloat(src.as<float>(), dst.as<float>(), static_cast<unsigned>(n));
            ASSERT_EQ(dst.values<float>(), expected) << "length " << n << ", offset " << offset;
        }
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Int16DoubleExtrema, int16DoubleExtrema.findMinDouble);
} // namespace int16DoubleExtremaTest
