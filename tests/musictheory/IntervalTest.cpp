/*
 * Tests how values are wrapped into a closed range and how intervals use numbers and semitones.
 * The wrap tests come first, with fixed results and then with the properties that define a wrap.
 * The interval tests cover signed step counts, reduction to the base octave, and comparison.
 * Reduction changes the object in place, so the tests work on copies and also check what is left
 * after a throw.
 */
#include "musictheory/Exception.h"
#include "musictheory/Interval.h"
#include "musictheory/WrapIntoRange.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>

using namespace orvak::MusicTheory;

TEST(WrapIntoRange, Table)
{
    constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
    const struct
    {
        // Wider than int, so that values beyond its range can be tested: 2^32 + 3 wrapped into the
        // full int range, whose span is 2^32, gives 3.
        std::int64_t value;
        int low;
        int high;
        // Found by adding or removing whole spans of high - low + 1. For -5 into 0 to 6 the span
        // is 7, and -5 + 7 = 2. For INT_MIN into 0 to 11, 2147483648 leaves 8 on division by 12,
        // and 12 - 8 = 4.
        int expected;
    } cases[] = {
        {-1, 0, 11, 11},
        {12, 0, 11, 0},
        {-5, 0, 6, 2},
        {11, -5, 6, -1},
        {-6, -5, 6, 6},
        // Exactly one or two spans below low gives low, never low + span.
        {-12, 0, 11, 0},
        {-24, 0, 11, 0},
        {7, 5, 5, 5},
        {INT_MIN, 0, 11, 4},
        {INT_MAX, 0, 11, 7},
        {INT_MAX, -5, 6, -5},
        {INT_MIN, INT_MIN, INT_MAX, INT_MIN},
        {INT_MAX, INT_MIN, INT_MAX, INT_MAX},
        {-1, INT_MIN, INT_MAX, -1},
        {(std::int64_t{1} << 32) + 3, INT_MIN, INT_MAX, 3},
        {int64Min, 0, 11, 4},
        {int64Max, -5, 6, -5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapIntoRange(c.value, c.low, c.high), c.expected) << c.value << " into " << c.low << ".." << c.high;
}

TEST(WrapIntoRange, ResultLiesInRangeAndDiffersByWholeSpans)
{
    const std::int64_t values[] = {INT_MIN, INT_MIN + 1, -100, -13, -12, -11, -7, -1,          0,
                                   1,       6,           7,    11,  12,  13,  99, INT_MAX - 1, INT_MAX};
    const struct
    {
        int low;
        int high;
    } ranges[] = {{0, 11}, {0, 6}, {1, 7}, {-5, 6}, {3, 3}, {INT_MIN, INT_MAX}, {INT_MIN, 0}, {0, INT_MAX}, {-1, 1}};
    for (const auto& r : ranges)
        for (std::int64_t v : values)
        {
            const int result = wrapIntoRange(v, r.low, r.high);
            // Widened before subtracting, because INT_MAX - INT_MIN does not fit in an int.
            const __int128 span = static_cast<__int128>(r.high) - r.low + 1;
            EXPECT_GE(result, r.low);
            EXPECT_LE(result, r.high);
            // Together with the two bounds this fixes the result completely, as a range of one
            // span holds exactly one value that differs from v by whole spans.
            EXPECT_EQ((static_cast<__int128>(v) - result) % span, 0) << v << " into " << r.low << ".." << r.high;
        }
}

// A number counts both ends, so its steps lie one closer to zero: 3 gives 2 and -3 gives -2.
// Number 0 has no steps, and at INT_MIN the result is still in range.
TEST(IntervalNumber, StepsAreSigned)
{
    const struct
    {
        int number;
        int steps;
    } cases[] = {
        {0, 0}, {1, 0}, {-1, 0}, {3, 2}, {-3, -2}, {8, 7}, {13, 12}, {INT_MAX, INT_MAX - 1}, {INT_MIN, INT_MIN + 1}};
    for (const auto& c : cases)
        EXPECT_EQ(Interval::Number(c.number).getNumSteps(), c.steps) << c.number;
}

TEST(IntervalNumber, MapToBaseOctave)
{
    const struct
    {
        int number;
        // Steps wrap into 0 to 6 and then become a number again: -2 is -1 step, which wraps to 6
        // and gives 7; 9 is 8 steps, which wraps to 1 and gives 2.
        int mapped;
    } cases[] = {{1, 1}, {7, 7}, {8, 1}, {9, 2}, {13, 6}, {15, 1}, {-1, 1}, {-2, 7}, {-4, 5}, {-8, 1}, {-9, 7}};
    for (const auto& c : cases)
    {
        Interval::Number number(c.number);
        number.mapToBaseOctave();
        EXPECT_TRUE(number == Interval::Number(c.mapped)) << c.number;
    }

    // A copy, since the call works in place and the constant cannot be changed.
    Interval::Number none(Interval::Number::none);
    EXPECT_THROW(none.mapToBaseOctave(), InvalidOperationException);
    EXPECT_TRUE(none == Interval::Number(0));
}

TEST(Interval, MapToBaseOctave)
{
    const struct
    {
        Interval before;
        // Steps wrap by 7 and semitones by 12, independently. For -5/-7, -4 steps wrap to 3, which
        // is number 4, and -7 + 12 = 5. For 7/-1 the number already fits and only the semitones
        // move, to 11.
        Interval after;
    } cases[] = {
        {Interval(9, 14), Interval(2, 2)},  {Interval(7, -1), Interval(7, 11)}, {Interval(-2, -2), Interval(7, 10)},
        {Interval(8, 12), Interval(1, 0)},  {Interval(3, 4), Interval(3, 4)},   {Interval(-5, -7), Interval(4, 5)},
        {Interval(13, 21), Interval(6, 9)},
    };
    for (const auto& c : cases)
    {
        Interval interval = c.before;
        interval.mapToBaseOctave();
        EXPECT_TRUE(interval == c.after) << interval.getNumber().getNumSteps() << "/" << interval.getNumSemitones();
    }
}

TEST(Interval, MapToBaseOctaveWithoutNumberChangesNothing)
{
    // 17 lies outside the base octave and would become 5 if the semitones were wrapped before the
    // number was checked, so finding 17 afterwards shows that the throw came first.
    Interval interval(0, 17);
    EXPECT_THROW(interval.mapToBaseOctave(), InvalidOperationException);
    EXPECT_EQ(interval.getNumSemitones(), 17);
    EXPECT_TRUE(interval.getNumber() == Interval::Number::none);
}

// Neither interval is less than the other, yet they are not equal, so equivalence under the order
// must not be taken for equality. A container sorted by < alone would treat 3/4 and 4/4 as the
// same entry.
TEST(Interval, EqualityIsSpelledOrderIsBySemitones)
{
    const Interval majorThird(3, 4);
    const Interval diminishedFourth(4, 4);
    EXPECT_FALSE(majorThird == diminishedFourth);
    EXPECT_FALSE(majorThird < diminishedFourth);
    EXPECT_FALSE(diminishedFourth < majorThird);
    EXPECT_TRUE(majorThird <= diminishedFourth);
    EXPECT_TRUE(diminishedFourth <= majorThird);

    EXPECT_TRUE(Interval::minorThird < Interval::majorThird);
    EXPECT_FALSE(Interval::majorThird <= Interval::minorThird);
    EXPECT_TRUE(Interval::majorThird == Interval(3, 4));
    EXPECT_TRUE(Interval::majorThird.getNumber() == Interval::Number::third);
    EXPECT_EQ(Interval::majorThird.getNumSemitones(), 4);
}
