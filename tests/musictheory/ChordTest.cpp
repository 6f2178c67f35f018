/*
 * Tests chord types and the chords built on them, from the checks on an interval list up to names
 * and spelled tones. A chord type is an ordered interval list with a name, and a chord joins one
 * to a root pitch class. The expectations separate identity by interval set from identity by name,
 * and spelling from sound. Two helpers turn a rejected list and a chord's tones into text, so that
 * the cases compare plain strings. Library types are reached both by name and through
 * allChordTypes, which lets some rules be tested over the whole list.
 */
#include "musictheory/Chord.h"
#include "musictheory/Exception.h"
#include "musictheory/Interval.h"
#include "musictheory/PitchClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvak::MusicTheory;

namespace
{
// The failure text of a chord type built from intervals, or "" when the
// checks pass.
std::string checkFailure(const std::vector<Interval>& intervals)
{
    try
    {
        // The temporary is dropped at once, because only the checks made while it is constructed
        // matter here.
        Chord::Type("x", intervals);
        return "";
    }
    catch (const InvalidArgumentException& e)
    {
        // Copied into the returned string before the exception object ends. Only
        // InvalidArgumentException is caught, so an error of another type leaves the helper and
        // fails the calling test.
        return e.what();
    }
}

// Joins the tones with single spaces in index order, so a comparison covers their count, order and
// spelling at once. A chord without tones gives an empty string.
std::string tonesOf(const Chord& chord)
{
    std::string text;
    for (int i = 0; i < chord.getNumPitchClasses(); ++i)
        text += (i > 0 ? " " : "") + chord.getPitchClass(i).toString();
    return text;
}

// Shared start of the messages for a rejected interval list; the cases spell out only the detail
// that follows it.
const std::string prefix = "Argument 'intervals' was invalid. ";
} // namespace

TEST(ChordType, ChecksRunInOrderAndStopAtTheFirstFailure)
{
    const struct
    {
        std::vector<Interval> intervals;
        // Empty means that the list must be accepted. The order of the checks shows in the rows:
        // {2/-1, unison} ascends from -1 to 0, so only the check against the unison can reject it,
        // while {unison, perfectFifth, majorThird} has no duplicate and nothing below 0, and fails
        // because 7 comes before 4.
        std::string detail;
    } cases[] = {
        {{}, "intervals.size() < 2"},
        {{Interval::unison}, "intervals.size() < 2"},
        // Duplicate at index 0 is found before the ordering at index 1.
        {{Interval::unison, Interval::unison, Interval::perfectFifth},
         "'intervals' contains multiple instances of the same interval"},
        {{Interval(2, -1), Interval::unison},
         "'intervals' contains one or more intervals smaller than Interval::unison"},
        // Numbers differ, so no duplicate; but 4/4 is not above 3/4.
        {{Interval::unison, Interval::majorThird, Interval::diminishedFourth},
         "'intervals' should be sorted in ascending order"},
        {{Interval::unison, Interval::perfectFifth, Interval::majorThird},
         "'intervals' should be sorted in ascending order"},
        // The unison itself is not required.
        {{Interval::majorThird, Interval::perfectFifth}, ""},
        {{Interval::unison, Interval::majorThird, Interval::perfectFifth}, ""},
    };
    // An accepted list must yield "" without the prefix, since checkFailure returns an empty
    // string when nothing is thrown.
    for (const auto& c : cases)
        EXPECT_EQ(checkFailure(c.intervals), c.detail.empty() ? "" : prefix + c.detail)
            << c.intervals.size() << " intervals";
}

TEST(ChordType, EqualityComparesIntervalSetsNotNames)
{
    // Holds the intervals of the library's major type under another name, so equality can come
    // only from the intervals.
    const Chord::Type renamed("major triad", {Interval::unison, Interval::majorThird, Interval::perfectFifth});
    EXPECT_TRUE(renamed == Chord::Type::major);
    EXPECT_FALSE(renamed != Chord::Type::major);
    EXPECT_TRUE(Chord::Type::major != Chord::Type::minor);
    EXPECT_TRUE(Chord::Type::major != Chord::Type::majorSeventh);
    // Same count, one interval spelled differently.
    EXPECT_TRUE(Chord::Type::major !=
                Chord::Type("x", {Interval::unison, Interval::diminishedFourth, Interval::perfectFifth}));

    // "N" equals exactly the types without intervals.
    EXPECT_TRUE(Chord::Type("nothing") == Chord::Type::noChord);
    // Checked in both directions: a type with intervals must differ from noChord, and one without
    // any must equal it.
    for (const Chord::Type* type : allChordTypes)
        EXPECT_EQ(*type == Chord::Type::noChord, type->getNumIntervals() == 0);
}

TEST(ChordType, Accessors)
{
    const Chord::Type& ninth = Chord::Type::dominantNinth;
    // Fatal on failure, because the lookup of index 4 below needs five intervals.
    ASSERT_EQ(ninth.getNumIntervals(), 5);
    EXPECT_TRUE(ninth.getInterval(0) == Interval::unison);
    EXPECT_TRUE(ninth.getInterval(4) == Interval::majorNinth);
    // The number is matched as spelled, so the ninth counts as a ninth and is not reduced to a
    // second.
    EXPECT_TRUE(ninth.containsNumber(Interval::Number::ninth));
    EXPECT_TRUE(ninth.containsNumber(Interval::Number::seventh));
    EXPECT_FALSE(ninth.containsNumber(Interval::Number::sixth));
    EXPECT_FALSE(Chord::Type::noChord.containsNumber(Interval::Number::unison));
    EXPECT_EQ(Chord::Type::noChord.getNumIntervals(), 0);
}

TEST(ChordType, FindNamesExactlyTheGivenIntervalSet)
{
    const struct
    {
        std::vector<Interval> intervals;
        // Null where no library type has this set. The second row lists the major triad out of
        // order and must still be found, so the input to find need not be sorted, unlike the input
        // to the constructor. A diminished fourth in place of the major third sounds the same at 4
        // semitones, yet finds nothing.
        const Chord::Type* expected;
    } cases[] = {
        {{Interval::unison, Interval::majorThird, Interval::perfectFifth}, &Chord::Type::major},
        {{Interval::perfectFifth, Interval::unison, Interval::majorThird}, &Chord::Type::major},
        {{Interval::unison, Interval::perfectFifth}, &Chord::Type::power},
        {{}, &Chord::Type::noChord},
        {{Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::minorSeventh},
         &Chord::Type::minorSeventh},
        {{Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::majorSeventh}, nullptr},
        {{Interval::unison, Interval::majorThird, Interval::augmentedFifth, Interval::majorSeventh}, nullptr},
        // As many entries as "maj", but only two distinct intervals.
        {{Interval::unison, Interval::unison, Interval::perfectFifth}, nullptr},
        {{Interval::unison, Interval::majorThird, Interval::majorThird}, nullptr},
        {{Interval::unison, Interval::majorThird}, nullptr},
        {{Interval::unison, Interval::diminishedFourth, Interval::perfectFifth}, nullptr},
    };
    for (const auto& c : cases)
    {
        // Returns a pointer to the library object itself, so the comparison below is by address
        // and not by equal content.
        const Chord::Type* found = Chord::Type::find(c.intervals);
        // The name is built only for a non-null result, as the message would otherwise dereference
        // null.
        EXPECT_EQ(found, c.expected) << (found ? Chord(PitchClass::C, *found).getName() : "null");
    }

    // Every library type finds itself: no two share an interval set.
    for (const Chord::Type* type : allChordTypes)
    {
        // Rebuilt through the accessors, because find takes a list of intervals and not a type. If
        // two library types had the same set, one address could not match both, and the loop would
        // fail for one of them.
        std::vector<Interval> intervals;
        for (int i = 0; i < type->getNumIntervals(); ++i)
            intervals.push_back(type->getInterval(i));
        EXPECT_EQ(Chord::Type::find(intervals), type);
    }
}

TEST(Chord, TonesAreTheRootTransposedByEachInterval)
{
    EXPECT_EQ(tonesOf(Chord(PitchClass::C, Chord::Type::majorSeventh)), "C E G B");
    // The interval number picks the letter and the semitones pick the accidental. A diminished
    // seventh is 7/9: six letters above F is E, and 6 + 9 = 15 wraps to 3, which makes it Eb and
    // not D#.
    EXPECT_EQ(tonesOf(Chord(PitchClass::Fs, Chord::Type::diminishedSeventh)), "F# A C Eb");
    EXPECT_EQ(tonesOf(Chord(PitchClass::Bb, Chord::Type::dominantNinth)), "Bb D F Ab C");
    // The minor third above Db is two letters up, F, at 1 + 3 = 4 semitones, hence Fb and not E.
    EXPECT_EQ(tonesOf(Chord(PitchClass::Db, Chord::Type::minor)), "Db Fb Ab");
    EXPECT_EQ(Chord(PitchClass::none, Chord::Type::noChord).getNumPitchClasses(), 0);
    EXPECT_EQ(Chord(PitchClass::C, Chord::Type::minorNinth).getNumPitchClasses(), 5);
}

TEST(Chord, Names)
{
    EXPECT_EQ(Chord(PitchClass::none, Chord::Type::noChord).getName(), "N");
    // A root is ignored when the type has no intervals, so the name is "N" with or without one.
    EXPECT_EQ(Chord(PitchClass::C, Chord::Type::noChord).getName(), "N");
    EXPECT_EQ(
        Chord(PitchClass::Bb, Chord::Type("maj", {Interval::unison, Interval::majorThird, Interval::perfectFifth}))
            .getName(),
        "Bb:maj");
    EXPECT_EQ(Chord(PitchClass::Cs, Chord::Type::minorSeventh).getName(), "C#:min7");
    EXPECT_EQ(Chord(PitchClass::G, Chord::Type::dominantSeventh).getName(), "G:7");
    EXPECT_EQ(Chord(PitchClass::E, Chord::Type::halfDiminishedSeventh).getName(), "E:hdim7");
    // The type's own name, even when it equals a library type.
    EXPECT_EQ(Chord(PitchClass::F, Chord::Type("M", {Interval::unison, Interval::majorThird, Interval::perfectFifth}))
                  .getName(),
              "F:M");
}

TEST(Chord, EqualityComparesSpelledRootsAndIntervalSets)
{
    // C# and Db both sound as 1, but the roots are compared as spelled, so the chords differ.
    EXPECT_FALSE(Chord(PitchClass::Cs, Chord::Type::major) == Chord(PitchClass::Db, Chord::Type::major));
    EXPECT_TRUE(
        Chord(PitchClass::Cs, Chord::Type::major) ==
        Chord(PitchClass::Cs, Chord::Type("x", {Interval::unison, Interval::majorThird, Interval::perfectFifth})));
    EXPECT_FALSE(Chord(PitchClass::C, Chord::Type::major) == Chord(PitchClass::C, Chord::Type::majorSeventh));

    const Chord chord(PitchClass::A, Chord::Type::minorSixth);
    EXPECT_TRUE(chord.getRoot() == PitchClass::A);
    EXPECT_TRUE(chord.getType() == Chord::Type::minorSixth);
    // The copy is checked by equality and by name, since equality alone would not notice a lost
    // type name.
    const Chord copy = chord;
    EXPECT_TRUE(copy == chord);
    EXPECT_EQ(copy.getName(), "A:min6");
}
