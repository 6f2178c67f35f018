/*
 * Checks how numerals measure intervals, how scales validate and compare their numerals, and which
 * chord types come from stacking thirds on a degree. A scale picks every other numeral of its list
 * from the degree on, and the distances from the first one picked must match a known chord type,
 * or getChordType throws. The tables compare types by name through two helpers, which turn a
 * missing match into text so that it can stand in a table as an expected result. Degrees count
 * from 1, while getNumeral counts from 0.
 */
#include "musictheory/Chord.h"
#include "musictheory/ChromaticScale.h"
#include "musictheory/DiatonicScale.h"
#include "musictheory/Exception.h"
#include "musictheory/Mode.h"
#include "musictheory/Numeral.h"
#include "musictheory/NumeralChord.h"
#include "musictheory/PentatonicScale.h"
#include "musictheory/PitchClass.h"
#include "musictheory/Scale.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace orvak::MusicTheory;

namespace
{
// The chord type's own name, read through a chord on C.
std::string nameOf(const Chord::Type& type)
{
    const std::string name = Chord(PitchClass::C, type).getName();
    // Searching backwards from position 0 tests for the prefix alone. A name without "C:" is
    // returned whole, so that a failing comparison shows it.
    return name.rfind("C:", 0) == 0 ? name.substr(2) : name;
}

// The type's name, or "throws" when no chord type matches the stacked thirds.
std::string chordTypeName(const Scale& scale, int degree, int numNotes)
{
    // Only InvalidArgumentException becomes text. Another kind of exception leaves this function
    // and fails the test instead of passing for a missing chord type.
    try
    {
        return nameOf(scale.getChordType(degree, numNotes));
    }
    catch (const InvalidArgumentException&)
    {
        return "throws";
    }
}
} // namespace

TEST(Numeral, IntervalFromTheTonic)
{
    // The two numerals sound alike at 6 semitones, but the degree makes one a fourth and the other
    // a fifth.
    EXPECT_TRUE(Numeral::sharpIV.toInterval() == Interval::augmentedFourth);
    EXPECT_TRUE(Numeral::bV.toInterval() == Interval::diminishedFifth);
    EXPECT_TRUE(Numeral::I.toInterval() == Interval::unison);
    EXPECT_TRUE(Numeral(7, 11).toInterval() == Interval::majorSeventh);
}

TEST(Numeral, IntervalToAnotherIsAscendingWithinAnOctave)
{
    // A target below the start is taken an octave up, in degrees and semitones alike. V to II is 2
    // - 7 = -5, so 7 semitones, and 2 - 5 = -3, so 4 letter steps: a perfect fifth. From bIII to
    // VII there are 4 steps too, but 11 - 3 = 8 semitones, hence the augmented fifth.
    const struct
    {
        Numeral from;
        Numeral to;
        Interval expected;
    } cases[] = {
        {Numeral::V, Numeral::II, Interval::perfectFifth},       {Numeral::VII, Numeral::II, Interval::minorThird},
        {Numeral::I, Numeral::V, Interval::perfectFifth},        {Numeral::III, Numeral::III, Interval::unison},
        {Numeral::II, Numeral::I, Interval::minorSeventh},       {Numeral::VII, Numeral::I, Interval::minorSecond},
        {Numeral::bIII, Numeral::VII, Interval::augmentedFifth},
    };
    for (const auto& c : cases)
    {
        const Interval interval = c.from.getIntervalTo(c.to);
        // Steps count from 0 and interval numbers from 1, so the message adds 1 to print a fifth
        // as 5.
        EXPECT_TRUE(interval == c.expected)
            << interval.getNumber().getNumSteps() + 1 << "/" << interval.getNumSemitones();
    }
}

TEST(Numeral, EqualityComparesDegreeAndSemitones)
{
    EXPECT_TRUE(Numeral(3, 3) == Numeral::bIII);
    EXPECT_FALSE(Numeral::sharpIV == Numeral::bV);
    EXPECT_EQ(Numeral::Degree::fifth, 5);
    // These are the lowest and highest degree and semitone values tried here, and both must be
    // accepted.
    EXPECT_NO_THROW(Numeral(1, 0));
    EXPECT_NO_THROW(Numeral(7, 11));
}

TEST(Scale, ChecksAndAccessors)
{
    // A scale may be built without numerals, but then even index 0 is out of range.
    EXPECT_NO_THROW(Scale("empty", {}));
    EXPECT_THROW(Scale("empty", {}).getNumeral(0), OutOfRangeException);

    const Scale scale("x", {Numeral::I, Numeral::bIII, Numeral::V});
    EXPECT_TRUE(scale.getNumeral(0) == Numeral::I);
    EXPECT_TRUE(scale.getNumeral(2) == Numeral::V);
    EXPECT_THROW(scale.getNumeral(3), OutOfRangeException);
    EXPECT_THROW(scale.getNumeral(-1), OutOfRangeException);

    // A repeated numeral is reported before the ordering of the same index.
    try
    {
        Mode("x", Numeral::I, Numeral::I, Numeral::III, Numeral::IV, Numeral::V, Numeral::VI, Numeral::VII);
        ADD_FAILURE() << "nothing thrown";
    }
    catch (const InvalidArgumentException& e)
    {
        EXPECT_STREQ(e.what(),
                     "Argument 'numerals' was invalid. 'numerals' contains multiple instances of the same numeral");
    }
    // Semitones must rise strictly even when the degrees differ.
    EXPECT_THROW(Scale("x", {Numeral::I, Numeral::sharpIV, Numeral::bV}), InvalidArgumentException);
}

TEST(Scale, EqualityComparesNumeralsNotNames)
{
    const Scale renamed("any",
                        {Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V, Numeral::VI, Numeral::VII});
    // The static types may differ as well: a plain scale equals a diatonic one, and a mode equals
    // a diatonic scale, when their numerals agree.
    EXPECT_TRUE(renamed == DiatonicScale::major);
    EXPECT_TRUE(Mode::ionian == DiatonicScale::major);
    EXPECT_TRUE(Mode::aeolian == DiatonicScale::minor);
    EXPECT_FALSE(DiatonicScale::major == DiatonicScale::minor);
    // The shorter list is the start of the longer one, so comparing only the shared part would
    // call them equal. Both orders are tried because either side may be the shorter.
    EXPECT_FALSE(Scale("x", {Numeral::I, Numeral::II}) == Scale("x", {Numeral::I, Numeral::II, Numeral::III}));
    EXPECT_FALSE(Scale("x", {Numeral::I, Numeral::II, Numeral::III}) == Scale("x", {Numeral::I, Numeral::II}));
    EXPECT_TRUE(Scale("x", {}) == Scale("y", {}));
}

TEST(Scale, SeventhChordTypesOfEveryScaleAndDegree)
{
    // Degree 5 of major stacks V, VII, II and IV, which lie 0, 4, 7 and 10 semitones above V: "7".
    // Each mode's row is the major row begun at a later degree, so dorian starts with its second
    // entry. "throws" marks stacks without a chord type, such as 0, 3, 7, 11 on degree 1 of
    // harmonic minor and 0, 4, 8, 11 on its degree 3.
    const struct
    {
        const Scale& scale;
        const char* name;
        std::array<const char*, 7> types;
    } cases[] = {
        {DiatonicScale::major, "maj", {"maj7", "min7", "min7", "maj7", "7", "min7", "hdim7"}},
        {Mode::ionian, "ionian", {"maj7", "min7", "min7", "maj7", "7", "min7", "hdim7"}},
        {DiatonicScale::minor, "min", {"min7", "hdim7", "maj7", "min7", "min7", "maj7", "7"}},
        {Mode::aeolian, "aeolian", {"min7", "hdim7", "maj7", "min7", "min7", "maj7", "7"}},
        {Mode::dorian, "dorian", {"min7", "min7", "maj7", "7", "min7", "hdim7", "maj7"}},
        {Mode::phrygian, "phrygian", {"min7", "maj7", "7", "min7", "hdim7", "maj7", "min7"}},
        {Mode::lydian, "lydian", {"maj7", "7", "min7", "hdim7", "maj7", "min7", "min7"}},
        {Mode::mixolydian, "mixolydian", {"7", "min7", "hdim7", "maj7", "min7", "min7", "maj7"}},
        {Mode::locrian, "locrian", {"hdim7", "maj7", "min7", "min7", "maj7", "7", "min7"}},
        {DiatonicScale::harmonicMinor, "harmmin", {"throws", "hdim7", "throws", "min7", "7", "maj7", "dim7"}},
        {DiatonicScale::melodicMinor, "melomin", {"throws", "min7", "throws", "7", "7", "hdim7", "hdim7"}},
    };
    for (const auto& c : cases)
        for (int degree = 1; degree <= 7; ++degree)
            EXPECT_EQ(chordTypeName(c.scale, degree, 4), c.types[degree - 1]) << c.name << " degree " << degree;
}

TEST(Scale, TriadsWithThreeNotes)
{
    // The degrees that throw with four notes have a type with three, since the major seventh is
    // left out: degree 3 of harmonic minor is 0, 4, 8, an augmented triad.
    const struct
    {
        const Scale& scale;
        const char* name;
        std::array<const char*, 7> types;
    } cases[] = {
        {DiatonicScale::major, "maj", {"maj", "min", "min", "maj", "maj", "min", "dim"}},
        {DiatonicScale::minor, "min", {"min", "dim", "maj", "min", "min", "maj", "maj"}},
        {DiatonicScale::harmonicMinor, "harmmin", {"min", "dim", "aug", "min", "maj", "maj", "dim"}},
        {DiatonicScale::melodicMinor, "melomin", {"min", "min", "aug", "maj", "maj", "dim", "dim"}},
    };
    for (const auto& c : cases)
        for (int degree = 1; degree <= 7; ++degree)
            EXPECT_EQ(chordTypeName(c.scale, degree, 3), c.types[degree - 1]) << c.name << " degree " << degree;
}

TEST(Scale, StackedThirdsAreTakenByListPosition)
{
    // Four notes on degree 1 of a five-numeral scale need position 6.
    EXPECT_THROW(PentatonicScale::major.getChordType(1, 4), OutOfRangeException);
    // Positions 0, 2 and 4 hold 1/0, 3/4 and 6/9: no chord type.
    EXPECT_THROW(PentatonicScale::major.getChordType(1, 3), InvalidArgumentException);
    EXPECT_EQ(nameOf(Scale("x", {Numeral::I, Numeral::III, Numeral::V}).getChordType(1, 2)), "5");
    // Positions 0, 2, 4 and 6 of the chromatic scale lie only whole tones apart.
    EXPECT_THROW(ChromaticScale::chromatic.getChordType(1, 4), InvalidArgumentException);
}

TEST(Scale, NumeralChordIsTheSeventhChordOnTheDegree)
{
    // The argument is the degree counted from 1, so 5 gives the numeral that getNumeral finds at
    // index 4.
    const NumeralChord dominant = DiatonicScale::major.getNumeralChord(5);
    EXPECT_TRUE(dominant.getNumeral() == Numeral::V);
    EXPECT_TRUE(dominant.getType() == Chord::Type::dominantSeventh);
    EXPECT_EQ(nameOf(dominant.getType()), "7");

    // The stack on VII is 0, 3, 6, 9 semitones, a fully diminished seventh; in the major scale the
    // top note would be 10, giving "hdim7".
    const NumeralChord leading = DiatonicScale::harmonicMinor.getNumeralChord(Numeral::Degree::seventh);
    EXPECT_TRUE(leading.getNumeral() == Numeral::VII);
    EXPECT_EQ(nameOf(leading.getType()), "dim7");
}
