/*
 * Compares the library's named constants with literal expected values and its lists with a fixed
 * order. Chord types and scales are flattened into pairs of number and semitones, so whole
 * sequences can be compared with a single vector equality. List tests compare addresses, which
 * proves that a list refers to the named constants themselves and not to equal copies. Three
 * values are copied before the tests run, to check that the constants can be used during start-up.
 */
#include "AllConstants.h"

#include "musictheory/AlphabeticPitchClass.h"
#include "musictheory/Chord.h"
#include "musictheory/ChromaticScale.h"
#include "musictheory/Clef.h"
#include "musictheory/DiatonicScale.h"
#include "musictheory/Exception.h"
#include "musictheory/Interval.h"
#include "musictheory/Key.h"
#include "musictheory/Mode.h"
#include "musictheory/Numeral.h"
#include "musictheory/PentatonicScale.h"
#include "musictheory/PitchClass.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace orvak::MusicTheory;

namespace
{
using Spelled = std::pair<int, int>; // number / semitones, or degree / semitones

// Flattens a chord type in index order, so a wrong order shows as well as a wrong value. noChord
// gives an empty vector.
std::vector<Spelled> intervalsOf(const Chord::Type& type)
{
    std::vector<Spelled> intervals;
    for (int i = 0; i < type.getNumIntervals(); ++i)
    {
        const Interval interval = type.getInterval(i);
        // Steps count from 0 and numbers from 1, hence the added 1: a major ninth spans 8 steps
        // and is stored as {9, 14}.
        intervals.emplace_back(interval.getNumber().getNumSteps() + 1, interval.getNumSemitones());
    }
    return intervals;
}

// Reads numerals from index 0 upward until getNumeral reports that the index is out of range, so
// the result also shows how many numerals the scale has. The loop has no other end, which makes it
// depend on that exception.
std::vector<Spelled> numeralsOf(const Scale& scale)
{
    std::vector<Spelled> numerals;
    for (int i = 0;; ++i)
    {
        try
        {
            // Going through an interval brings the degree back as a number: bVI becomes an
            // interval of number 6 and 8 semitones, stored as {6, 8}.
            const Interval interval = scale.getNumeral(i).toInterval();
            numerals.emplace_back(interval.getNumber().getNumSteps() + 1, interval.getNumSemitones());
        }
        catch (const OutOfRangeException&)
        {
            // The expected end of the walk, not a failure: for a scale of seven numerals it is
            // reached at index 7 with seven pairs collected.
            return numerals;
        }
    }
}

// Copied while this file starts up, which may come before the library's own
// start-up code.
const PitchClass pitchClassCopiedAtStartUp = PitchClass::Fs;
// The order of dynamic initialization between source files is not fixed, so a constant that needed
// start-up code of its own could still be all zeros when copied here.
const Interval intervalCopiedAtStartUp = Interval::majorSeventh;
const Numeral numeralCopiedAtStartUp = Numeral::bVI;
} // namespace

// Looks at the copies and not at the constants, because by the time a test runs the constants
// would be complete in either case.
TEST(Constants, ValueConstantsAreValidDuringAnyFilesStartUp)
{
    EXPECT_EQ(pitchClassCopiedAtStartUp.toString(), "F#");
    EXPECT_TRUE(intervalCopiedAtStartUp == Interval(7, 11));
    EXPECT_TRUE(numeralCopiedAtStartUp == Numeral(6, 8));
}

TEST(Constants, AllChordTypesInListOrder)
{
    // The row order is part of the expectation: row i must describe allChordTypes[i], so a new
    // type has to be added here at the same position.
    const struct
    {
        const Chord::Type* constant;
        const char* name;
        std::vector<Spelled> intervals;
    } expected[] = {
        {&Chord::Type::noChord, "N", {}},
        {&Chord::Type::power, "5", {{1, 0}, {5, 7}}},
        {&Chord::Type::major, "maj", {{1, 0}, {3, 4}, {5, 7}}},
        {&Chord::Type::minor, "min", {{1, 0}, {3, 3}, {5, 7}}},
        {&Chord::Type::diminished, "dim", {{1, 0}, {3, 3}, {5, 6}}},
        {&Chord::Type::augmented, "aug", {{1, 0}, {3, 4}, {5, 8}}},
        {&Chord::Type::suspendedSecond, "sus2", {{1, 0}, {2, 2}, {5, 7}}},
        {&Chord::Type::suspendedFourth, "sus4", {{1, 0}, {4, 5}, {5, 7}}},
        {&Chord::Type::majorSeventh, "maj7", {{1, 0}, {3, 4}, {5, 7}, {7, 11}}},
        {&Chord::Type::minorSeventh, "min7", {{1, 0}, {3, 3}, {5, 7}, {7, 10}}},
        {&Chord::Type::dominantSeventh, "7", {{1, 0}, {3, 4}, {5, 7}, {7, 10}}},
        {&Chord::Type::diminishedSeventh, "dim7", {{1, 0}, {3, 3}, {5, 6}, {7, 9}}},
        {&Chord::Type::halfDiminishedSeventh, "hdim7", {{1, 0}, {3, 3}, {5, 6}, {7, 10}}},
        {&Chord::Type::majorSixth, "maj6", {{1, 0}, {3, 4}, {5, 7}, {6, 9}}},
        {&Chord::Type::minorSixth, "min6", {{1, 0}, {3, 3}, {5, 7}, {6, 9}}},
        {&Chord::Type::dominantNinth, "9", {{1, 0}, {3, 4}, {5, 7}, {7, 10}, {9, 14}}},
        {&Chord::Type::majorNinth, "maj9", {{1, 0}, {3, 4}, {5, 7}, {7, 11}, {9, 14}}},
        {&Chord::Type::minorNinth, "min9", {{1, 0}, {3, 3}, {5, 7}, {7, 10}, {9, 14}}},
    };
    // Fatal on failure, because the loop runs to the length of allChordTypes and indexes expected
    // with the same i.
    ASSERT_EQ(allChordTypes.size(), std::size(expected));
    for (std::size_t i = 0; i < allChordTypes.size(); ++i)
    {
        // Adds the type's name to the failures below, which would otherwise show only addresses
        // and pairs.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(allChordTypes[i], expected[i].constant);
        // The type's name is read through a chord on D, where it follows the colon, as in
        // "D:min7". Row 0 is noChord, whose chord is named "N" without a root.
        const std::string name = Chord(PitchClass::D, *allChordTypes[i]).getName();
        EXPECT_EQ(name, i == 0 ? std::string("N") : "D:" + std::string(expected[i].name));
        EXPECT_EQ(intervalsOf(*allChordTypes[i]), expected[i].intervals);
    }
}

TEST(Constants, LettersAndDiatonicScalesInListOrder)
{
    const std::vector<const AlphabeticPitchClass*> letters{
        &AlphabeticPitchClass::none, &AlphabeticPitchClass::C, &AlphabeticPitchClass::D, &AlphabeticPitchClass::E,
        &AlphabeticPitchClass::F,    &AlphabeticPitchClass::G, &AlphabeticPitchClass::A, &AlphabeticPitchClass::B};
    // Vectors of pointers compare element by element by address, so this checks length, order and
    // identity together.
    EXPECT_EQ(allAlphabeticPitchClasses, letters);

    const std::vector<const DiatonicScale*> scales{&DiatonicScale::major, &DiatonicScale::minor,
                                                   &DiatonicScale::harmonicMinor, &DiatonicScale::melodicMinor};
    EXPECT_EQ(allDiatonicScales, scales);
}

TEST(Constants, IntervalsAndNumbers)
{
    for (const auto& c : musictheory_test::allIntervals)
    {
        // Number and semitones are checked apart, so a failure tells which half of the constant is
        // wrong.
        EXPECT_TRUE(c.constant->getNumber() == Interval::Number(c.number)) << c.number << "/" << c.semitones;
        EXPECT_EQ(c.constant->getNumSemitones(), c.semitones) << c.number << "/" << c.semitones;
    }

    // Position in this array equals the number's value, with none at 0 and thirteenth at 13. The
    // loop below relies on that and must cover the same range.
    const Interval::Number* numbers[] = {
        &Interval::Number::none,    &Interval::Number::unison,     &Interval::Number::second,
        &Interval::Number::third,   &Interval::Number::fourth,     &Interval::Number::fifth,
        &Interval::Number::sixth,   &Interval::Number::seventh,    &Interval::Number::octave,
        &Interval::Number::ninth,   &Interval::Number::tenth,      &Interval::Number::eleventh,
        &Interval::Number::twelfth, &Interval::Number::thirteenth,
    };
    for (int value = 0; value <= 13; ++value)
        EXPECT_TRUE(*numbers[value] == Interval::Number(value)) << value;
}

TEST(Constants, DegreesAndNumerals)
{
    // Position i holds degree i + 1, so first, at index 0, must compare equal to 1.
    const Numeral::Degree* degrees[] = {&Numeral::Degree::first,  &Numeral::Degree::second, &Numeral::Degree::third,
                                        &Numeral::Degree::fourth, &Numeral::Degree::fifth,  &Numeral::Degree::sixth,
                                        &Numeral::Degree::seventh};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(*degrees[i], i + 1);

    const struct
    {
        const Numeral* constant;
        int degree;
        int semitones;
    } numerals[] = {
        {&Numeral::I, 1, 0},    {&Numeral::bII, 2, 1}, {&Numeral::II, 2, 2},      {&Numeral::bIII, 3, 3},
        {&Numeral::III, 3, 4},  {&Numeral::IV, 4, 5},  {&Numeral::sharpIV, 4, 6}, {&Numeral::bV, 5, 6},
        {&Numeral::V, 5, 7},    {&Numeral::bVI, 6, 8}, {&Numeral::VI, 6, 9},      {&Numeral::bVII, 7, 10},
        {&Numeral::VII, 7, 11},
    };
    // Equality takes the degree into account: sharpIV and bV both have 6 semitones and are told
    // apart as 4/6 and 5/6.
    for (const auto& n : numerals)
        EXPECT_TRUE(*n.constant == Numeral(n.degree, n.semitones)) << n.degree << "/" << n.semitones;
}

TEST(Constants, ScaleNumerals)
{
    // Builds the row of a seven-note scale from the semitones of degrees 2 to 7; degree 1 is fixed
    // at 0. The pentatonic and chromatic rows skip or repeat degrees, so they are written out in
    // full.
    const auto mode = [](int s2, int s3, int s4, int s5, int s6, int s7) {
        return std::vector<Spelled>{{1, 0}, {2, s2}, {3, s3}, {4, s4}, {5, s5}, {6, s6}, {7, s7}};
    };
    const struct
    {
        const Scale* scale;
        const char* name;
        std::vector<Spelled> numerals;
    } cases[] = {
        {&Mode::ionian, "ionian", mode(2, 4, 5, 7, 9, 11)},
        {&Mode::dorian, "dorian", mode(2, 3, 5, 7, 9, 10)},
        {&Mode::phrygian, "phrygian", mode(1, 3, 5, 7, 8, 10)},
        {&Mode::lydian, "lydian", mode(2, 4, 6, 7, 9, 11)},
        {&Mode::mixolydian, "mixolydian", mode(2, 4, 5, 7, 9, 10)},
        {&Mode::aeolian, "aeolian", mode(2, 3, 5, 7, 8, 10)},
        {&Mode::locrian, "locrian", mode(1, 3, 5, 6, 8, 10)},
        {&DiatonicScale::major, "maj", mode(2, 4, 5, 7, 9, 11)},
        {&DiatonicScale::minor, "min", mode(2, 3, 5, 7, 8, 10)},
        {&DiatonicScale::harmonicMinor, "harmmin", mode(2, 3, 5, 7, 8, 11)},
        {&DiatonicScale::melodicMinor, "melomin", mode(2, 3, 5, 7, 9, 11)},
        {&PentatonicScale::major, "pentMaj", {{1, 0}, {2, 2}, {3, 4}, {5, 7}, {6, 9}}},
        {&PentatonicScale::minor, "pentMin", {{1, 0}, {2, 2}, {3, 3}, {5, 7}, {6, 8}}},
        {&ChromaticScale::chromatic,
         "chromatic",
         {{1, 0}, {2, 1}, {2, 2}, {3, 3}, {3, 4}, {4, 5}, {4, 6}, {5, 7}, {6, 8}, {6, 9}, {7, 10}, {7, 11}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numeralsOf(*c.scale), c.numerals) << c.name;

    // A default-constructed chromatic scale must equal the constant, so the twelve numerals
    // checked above hold for it too.
    EXPECT_TRUE(ChromaticScale() == ChromaticScale::chromatic);
}

TEST(Constants, KeyTypesNameTheMajorAndMinorScales)
{
    // Each constant is compared with a type built from the short name and the matching diatonic
    // scale.
    EXPECT_TRUE(Key::Type::major == Key::Type("maj", DiatonicScale::major));
    EXPECT_TRUE(Key::Type::minor == Key::Type("min", DiatonicScale::minor));
}

TEST(Constants, ClefsHaveFiveLines)
{
    const struct
    {
        const Clef* clef;
        // Counted from 0, so the values in this table run from 0 to 4 for five lines. Clefs may
        // share a line, as alto and baritoneF do at 2, so the line alone does not identify a clef.
        int line;
    } clefs[] = {
        {&Clef::frenchViolin, 0}, {&Clef::treble, 1},  {&Clef::soprano, 0},   {&Clef::mezzoSoprano, 1},
        {&Clef::alto, 2},         {&Clef::tenor, 3},   {&Clef::baritoneC, 4}, {&Clef::baritoneF, 2},
        {&Clef::bass, 3},         {&Clef::subbass, 4},
    };
    for (const auto& c : clefs)
    {
        EXPECT_EQ(c.clef->line, c.line);
        EXPECT_EQ(c.clef->numLines, 5);
    }
}
