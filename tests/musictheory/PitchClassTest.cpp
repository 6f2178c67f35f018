/*
 * Checks letters, spelled pitch classes and pitches, above all that transposing keeps spelling and
 * sound in step. A letter moves by the interval's number modulo 7, the sound by its semitones
 * modulo 12, and the accidental makes up the difference between them. Tables of hand-worked cases
 * cover the edges, and the shared constant tables then cross every spelled pitch class with every
 * listed interval. The helpers read letter and accidental back from toString, so those checks also
 * rest on the text being right.
 */
#include "AllConstants.h"

#include "musictheory/AlphabeticPitchClass.h"
#include "musictheory/Exception.h"
#include "musictheory/Interval.h"
#include "musictheory/Pitch.h"
#include "musictheory/PitchClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

using namespace orvak::MusicTheory;
using musictheory_test::allIntervals;
using musictheory_test::spelledPitchClasses;

namespace
{
// The order starts at C, so a position here is the number of letter steps above C.
const std::string letters = "CDEFGAB";

// Needs a spelled pitch class: the text "none" starts with 'n', which is not among the letters.
int letterIndexOf(const PitchClass& pitchClass)
{
    return static_cast<int>(letters.find(pitchClass.toString().front()));
}

// Sharps minus flats, read back from the text.
int accidentalOf(const PitchClass& pitchClass)
{
    const std::string text = pitchClass.toString();
    // The letter B is a capital and so is not counted as a flat: "Bb" gives -1 and "Ebbb" gives
    // -3.
    return static_cast<int>(std::count(text.begin(), text.end(), '#') - std::count(text.begin(), text.end(), 'b'));
}
} // namespace

TEST(AlphabeticPitchClass, AcceptsNoneAndTheSevenLetters)
{
    EXPECT_NO_THROW(AlphabeticPitchClass(-1));
    EXPECT_NO_THROW(AlphabeticPitchClass(6));
    // The accepted range is -1 to 6, where -1 stands for none and 0 to 6 run from C to B, so both
    // neighbours of the range must throw.
    EXPECT_THROW(AlphabeticPitchClass(7), OutOfRangeException);
    EXPECT_THROW(AlphabeticPitchClass(-2), OutOfRangeException);
    EXPECT_TRUE(AlphabeticPitchClass(-1) == AlphabeticPitchClass::none);
    EXPECT_TRUE(AlphabeticPitchClass(4) == AlphabeticPitchClass::G);
    EXPECT_FALSE(AlphabeticPitchClass::G == AlphabeticPitchClass::A);
}

TEST(AlphabeticPitchClass, SemitonesAndTexts)
{
    const struct
    {
        const AlphabeticPitchClass& letter;
        int semitones;
        const char* text;
    } cases[] = {
        {AlphabeticPitchClass::none, -1, "none"}, {AlphabeticPitchClass::C, 0, "C"},  {AlphabeticPitchClass::D, 2, "D"},
        {AlphabeticPitchClass::E, 4, "E"},        {AlphabeticPitchClass::F, 5, "F"},  {AlphabeticPitchClass::G, 7, "G"},
        {AlphabeticPitchClass::A, 9, "A"},        {AlphabeticPitchClass::B, 11, "B"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.letter.getNumSemitones(), c.semitones) << c.text;
        EXPECT_EQ(c.letter.toString(), c.text);
    }
}

TEST(AlphabeticPitchClass, TransposeWrapsAroundTheSevenLetters)
{
    // Steps count modulo 7 and may be negative: C by -15 is C by -1, which is B. INT_MAX leaves 1
    // when divided by 7, so C goes to D, and INT_MIN leaves -2, so E goes to C.
    const struct
    {
        const AlphabeticPitchClass& from;
        int steps;
        const AlphabeticPitchClass& to;
    } cases[] = {
        {AlphabeticPitchClass::C, -1, AlphabeticPitchClass::B},
        {AlphabeticPitchClass::G, 3, AlphabeticPitchClass::C},
        {AlphabeticPitchClass::B, -7, AlphabeticPitchClass::B},
        {AlphabeticPitchClass::C, 7, AlphabeticPitchClass::C},
        {AlphabeticPitchClass::D, 0, AlphabeticPitchClass::D},
        {AlphabeticPitchClass::C, -15, AlphabeticPitchClass::B},
        {AlphabeticPitchClass::C, INT_MAX, AlphabeticPitchClass::D},
        {AlphabeticPitchClass::B, INT_MAX, AlphabeticPitchClass::C},
        {AlphabeticPitchClass::E, INT_MIN, AlphabeticPitchClass::C},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.from.transpose(c.steps) == c.to) << c.from.toString() << " by " << c.steps;
}

TEST(PitchClass, SemitonesWrapIntoTheOctave)
{
    for (const auto& c : spelledPitchClasses)
        EXPECT_EQ(c.constant->getNumSemitones(), c.semitones) << c.text;
    // The letter value -1 of none wraps to 11.
    EXPECT_EQ(PitchClass::none.getNumSemitones(), 11);
    // A is 9, and 9 - 14 = -5 wraps up to 7.
    EXPECT_EQ(PitchClass(AlphabeticPitchClass::A, -14).getNumSemitones(), 7);
    // Accidentals of any size, without overflow.
    EXPECT_EQ(PitchClass(AlphabeticPitchClass::D, INT_MAX).getNumSemitones(), 9);
    // INT_MIN leaves -8 when divided by 12, which wraps to 4. In the line before, INT_MAX leaves
    // 7, and D's 2 makes it 9.
    EXPECT_EQ(PitchClass(AlphabeticPitchClass::C, INT_MIN).getNumSemitones(), 4);
}

TEST(PitchClass, TextSpellsLetterAndAccidental)
{
    for (const auto& c : spelledPitchClasses)
        EXPECT_EQ(c.constant->toString(), c.text);
    EXPECT_EQ(PitchClass::none.toString(), "none");
    EXPECT_EQ(PitchClass(AlphabeticPitchClass::E, -3).toString(), "Ebbb");
    EXPECT_EQ(PitchClass(AlphabeticPitchClass::F, 4).toString(), "F####");
}

TEST(PitchClass, EqualityComparesSpellingNotSound)
{
    EXPECT_EQ(PitchClass::Cs.getNumSemitones(), PitchClass::Db.getNumSemitones());
    EXPECT_FALSE(PitchClass::Cs == PitchClass::Db);
    EXPECT_TRUE(PitchClass::Cs == PitchClass(AlphabeticPitchClass::C, 1));
    // B# sounds as C, since 11 + 1 wraps to 0, but its letter is still B.
    EXPECT_FALSE(PitchClass::Bs == PitchClass::C);
    EXPECT_TRUE(PitchClass() == PitchClass::none);
    // Both give 11 semitones, so only the letter tells them apart.
    EXPECT_FALSE(PitchClass::none == PitchClass::B);
}

TEST(PitchClass, TransposeKeepsTheIntervalsLetterArithmetic)
{
    // An interval is written as number and semitones, and number 3 means two letter steps. C by
    // 5/6 reaches the letter G at 7 semitones but must sound at 6, hence Gb; by 4/6 it reaches F
    // at 5, hence F#. A negative number goes down: A by -3/-4 falls two letters to F, and 9 - 4 =
    // 5 needs no accidental.
    const struct
    {
        const PitchClass& from;
        Interval interval;
        PitchClass to;
    } cases[] = {
        {PitchClass::C, Interval(3, 4), PitchClass::E},
        {PitchClass::D, Interval(3, 4), PitchClass::Fs},
        {PitchClass::C, Interval(5, 6), PitchClass::Gb},
        {PitchClass::C, Interval(4, 6), PitchClass::Fs},
        {PitchClass::Bb, Interval(3, 3), PitchClass::Db},
        {PitchClass::Es, Interval(3, 4), PitchClass::Gss},
        {PitchClass::C, Interval(9, 14), PitchClass::D},
        {PitchClass::A, Interval(-3, -4), PitchClass::F},
        {PitchClass::Gs, Interval(-2, -1), PitchClass::Fss},
        // Accidentals land in -5..6: a tritone above the letter is six sharps,
        // whichever way the semitones point.
        {PitchClass::C, Interval(1, 6), PitchClass(AlphabeticPitchClass::C, 6)},
        {PitchClass::C, Interval(1, -6), PitchClass(AlphabeticPitchClass::C, 6)},
        {PitchClass(AlphabeticPitchClass::C, 7), Interval::unison, PitchClass(AlphabeticPitchClass::C, -5)},
        // Sizes at the int extremes do not overflow.
        {PitchClass(AlphabeticPitchClass::D, INT_MAX), Interval::majorThird, PitchClass(AlphabeticPitchClass::F, -4)},
        {PitchClass::C, Interval(INT_MIN, INT_MIN), PitchClass(AlphabeticPitchClass::B, 5)},
    };
    for (const auto& c : cases)
    {
        const PitchClass result = c.from.transpose(c.interval);
        EXPECT_TRUE(result == c.to) << c.from.toString() << " gave " << result.toString() << ", expected "
                                    << c.to.toString();
    }
}

TEST(PitchClass, TransposeOfEveryConstantByEveryInterval)
{
    for (const auto& pc : spelledPitchClasses)
        for (const auto& iv : allIntervals)
        {
            const PitchClass result = pc.constant->transpose(*iv.constant);
            SCOPED_TRACE(std::string(pc.text) + " by " + std::to_string(iv.number) + "/" +
                         std::to_string(iv.semitones) + " gave " + result.toString());
            // The expected sound and letter use plain %, which would go negative for a descending
            // interval, so this loop needs a table of ascending ones.
            EXPECT_EQ(result.getNumSemitones(), (pc.semitones + iv.semitones) % 12);
            EXPECT_EQ(letterIndexOf(result), (letterIndexOf(*pc.constant) + iv.number - 1) % 7);
            // The sound is compared modulo 12, so an accidental that is off by a whole octave
            // would pass it; these bounds leave just one accidental for each sound.
            EXPECT_GE(accidentalOf(result), -5);
            EXPECT_LE(accidentalOf(result), 6);
        }
}

TEST(PitchClass, TransposingNoneThrowsBeforeAnythingElse)
{
    EXPECT_THROW(PitchClass::none.transpose(Interval::majorThird), InvalidOperationException);
    // The letter decides: with none as its letter, an accidental of 3 does not make a pitch class
    // that can be transposed.
    EXPECT_THROW(PitchClass(AlphabeticPitchClass::none, 3).transpose(Interval(0, 0)), InvalidOperationException);
}

TEST(Pitch, OctaveMinusOneIsTheLowest)
{
    EXPECT_NO_THROW(Pitch(PitchClass::C, -1));
    // A pitch without a pitch class is still accepted; it is the octave that is checked.
    EXPECT_NO_THROW(Pitch(PitchClass::none, 9));
    EXPECT_THROW(Pitch(PitchClass::C, -2), InvalidArgumentException);
    EXPECT_THROW(Pitch(PitchClass::C, INT_MIN), InvalidArgumentException);
}
