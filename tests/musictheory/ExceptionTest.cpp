/*
 * Checks that invalid calls into the library throw the right exception type with the exact text. A
 * table pairs each call with its expected kind and message, and a single loop runs the calls and
 * inspects what they throw. Some rows reach a check through an outer layer: transposing
 * PitchClass::none and asking a key without a tonic for a chord both report the error of
 * AlphabeticPitchClass::none. The remaining tests build exceptions directly, to pin down how the
 * text is composed and how it is copied.
 */
#include "musictheory/Chord.h"
#include "musictheory/DiatonicScale.h"
#include "musictheory/Exception.h"
#include "musictheory/Interval.h"
#include "musictheory/Key.h"
#include "musictheory/Mode.h"
#include "musictheory/Numeral.h"
#include "musictheory/PentatonicScale.h"
#include "musictheory/Pitch.h"
#include "musictheory/PitchClass.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orvak::MusicTheory;

namespace
{
// Names the expected exception class as a value, since a C++ type cannot be stored in a table row.
enum class Kind
{
    outOfRange,
    invalidArgument,
    invalidOperation,
};

struct ThrowSite
{
    const char* site;
    // Held as a callable so that nothing is thrown while the table is being built; the call runs
    // later, inside the loop's try block.
    std::function<void()> action;
    Kind kind;
    std::string message;
};

// Tests the dynamic type behind the base reference. A class derived from the expected one would
// also be accepted, as dynamic_cast succeeds for it.
bool isKind(const Exception& e, Kind kind)
{
    switch (kind)
    {
    case Kind::outOfRange: return dynamic_cast<const OutOfRangeException*>(&e) != nullptr;
    case Kind::invalidArgument: return dynamic_cast<const InvalidArgumentException*>(&e) != nullptr;
    case Kind::invalidOperation: return dynamic_cast<const InvalidOperationException*>(&e) != nullptr;
    }
    // Reached only for a value that is none of the enumerators.
    return false;
}

// The text of an InvalidArgumentException built without arguments, which names no parameter; the
// rows for the modes, the other scale shapes and the chord types share it.
const std::string invalidArguments = "One or more argument was invalid.";
} // namespace

TEST(Exception, EveryThrowSiteComposesItsExactMessage)
{
    // Has the degree and semitones of Numeral::II. The lambda that uses it captures a copy, so the
    // action does not refer back to this variable.
    const Numeral n12(2, 2);
    const std::vector<ThrowSite> sites{
        {"staff position 7", [] { AlphabeticPitchClass(7); }, Kind::outOfRange,
         "Argument 'iStaffPosition' was out of range. "},
        {"staff position -2", [] { AlphabeticPitchClass(-2); }, Kind::outOfRange,
         "Argument 'iStaffPosition' was out of range. "},
        {"letter none transposed", [] { AlphabeticPitchClass::none.transpose(1); }, Kind::invalidOperation,
         "Operation is not defined on AlphabeticPitchClass::none."},
        {"pitch class none transposed", [] { PitchClass::none.transpose(Interval::unison); }, Kind::invalidOperation,
         "Operation is not defined on AlphabeticPitchClass::none."},
        {"octave -2", [] { Pitch(PitchClass::C, -2); }, Kind::invalidArgument,
         "Argument 'iOctave' was invalid. 'iOctave' is smaller than -1"},
        {"number none mapped", [] { Interval::Number(0).mapToBaseOctave(); }, Kind::invalidOperation,
         "mapToBaseOctave() is not allowed on Interval::Number::none"},
        {"interval with number none mapped", [] { Interval(0, 5).mapToBaseOctave(); }, Kind::invalidOperation,
         "mapToBaseOctave() is not allowed on Interval::Number::none"},
        {"chord type of one interval", [] { Chord::Type("x", {Interval::unison}); }, Kind::invalidArgument,
         "Argument 'intervals' was invalid. intervals.size() < 2"},
        {"chord type of no interval", [] { Chord::Type("x", {}); }, Kind::invalidArgument,
         "Argument 'intervals' was invalid. intervals.size() < 2"},
        {"chord type with a repeated interval",
         [] {
             // Three entries get past the size check, so the repeated unison is what the message
             // must report.
             Chord::Type("x", {Interval::unison, Interval::unison, Interval::perfectFifth});
         },
         Kind::invalidArgument,
         "Argument 'intervals' was invalid. 'intervals' contains multiple instances of the same interval"},
        {"chord type below the unison",
         [] {
             // The entries ascend from -1 to 0 semitones, so they are in order and only the check
             // against the unison can fail.
             Chord::Type("x", {Interval(2, -1), Interval::unison});
         },
         Kind::invalidArgument,
         "Argument 'intervals' was invalid. 'intervals' contains one or more intervals smaller than "
         "Interval::unison"},
        {"chord type out of order",
         [] {
             // The third and the fourth have different numbers, so they are no duplicates, but
             // both have 4 semitones and the order must rise strictly.
             Chord::Type("x", {Interval::unison, Interval::majorThird, Interval::diminishedFourth});
         },
         Kind::invalidArgument, "Argument 'intervals' was invalid. 'intervals' should be sorted in ascending order"},
        {"chord tone -1", [] { Chord(PitchClass::C, Chord::Type::major).getPitchClass(-1); }, Kind::outOfRange,
         "Argument 'iAtIndex' was out of range. "},
        {"chord tone past the last", [] { Chord(PitchClass::C, Chord::Type::major).getPitchClass(3); },
         Kind::outOfRange, "Argument 'iAtIndex' was out of range. "},
        {"tone of no chord", [] { Chord(PitchClass::none, Chord::Type::noChord).getPitchClass(0); }, Kind::outOfRange,
         "Argument 'iAtIndex' was out of range. "},
        {"degree 0", [] { Numeral::Degree(0); }, Kind::outOfRange, "Argument 'iDegree' was out of range. "},
        {"degree 8", [] { Numeral::Degree(8); }, Kind::outOfRange, "Argument 'iDegree' was out of range. "},
        {"numeral of 12 semitones", [] { Numeral(1, 12); }, Kind::outOfRange,
         "Argument 'iNumSemitones' was out of range. "},
        {"numeral of -1 semitones", [] { Numeral(1, -1); }, Kind::outOfRange,
         "Argument 'iNumSemitones' was out of range. "},
        {"scale with a repeated numeral",
         [n12] {
             // The repeated numeral stands at indexes 1 and 2, after a valid start, so the check
             // must look beyond the first pair.
             Scale("x", {Numeral::I, n12, n12});
         },
         Kind::invalidArgument,
         "Argument 'numerals' was invalid. 'numerals' contains multiple instances of the same numeral"},
        {"scale out of order",
         [] {
             // III has 4 semitones and II has 2, so the sequence falls at the last step while all
             // three numerals are distinct.
             Scale("x", {Numeral::I, Numeral::III, Numeral::II});
         },
         Kind::invalidArgument, "Argument 'numerals' was invalid. 'numerals' must be sorted in ascending order"},
        {"mode with degree 5 fourth",
         [] { Mode("x", Numeral::I, Numeral::II, Numeral::III, Numeral::bV, Numeral::bVI, Numeral::VI, Numeral::VII); },
         Kind::invalidArgument, invalidArguments},
        {"diatonic scale with degree 5 fourth",
         [] {
             // The semitones 0, 2, 4, 6, 8, 9, 11 rise throughout, so the order is valid. The
             // fault is in the fourth place, where bV has degree 5 and a numeral of degree 4 is
             // required.
             DiatonicScale("x", Numeral::I, Numeral::II, Numeral::III, Numeral::bV, Numeral::bVI, Numeral::VI,
                           Numeral::VII);
         },
         Kind::invalidArgument, invalidArguments},
        {"pentatonic scale with a fourth",
         [] { PentatonicScale("x", Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::VI); },
         Kind::invalidArgument, invalidArguments},
        {"scale numeral -1", [] { DiatonicScale::major.getNumeral(-1); }, Kind::outOfRange,
         "Argument 'iIndex' was out of range. "},
        {"scale numeral 7", [] { DiatonicScale::major.getNumeral(7); }, Kind::outOfRange,
         "Argument 'iIndex' was out of range. "},
        {"pentatonic seventh chord", [] { PentatonicScale::major.getChordType(1, 4); }, Kind::outOfRange,
         "Argument 'iIndex' was out of range. "},
        {"pentatonic chord on a missing degree", [] { PentatonicScale::major.getChordType(6, 3); }, Kind::outOfRange,
         "Argument 'iIndex' was out of range. "},
        {"pentatonic triad", [] { PentatonicScale::major.getChordType(1, 3); }, Kind::invalidArgument,
         invalidArguments},
        {"harmonic minor tonic seventh", [] { DiatonicScale::harmonicMinor.getChordType(1, 4); }, Kind::invalidArgument,
         invalidArguments},
        {"key without tonic", [] { Key(PitchClass::none, Key::Type::major).getSeventhChord(1); },
         Kind::invalidOperation, "Operation is not defined on AlphabeticPitchClass::none."},
    };

    for (const ThrowSite& s : sites)
    {
        // Names the row in any failure reported from here to the end of the iteration.
        SCOPED_TRACE(s.site);
        try
        {
            s.action();
            // Reached only if the action returned normally. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const Exception& e)
        {
            // The exception is caught by reference, which keeps its dynamic type. Caught by value,
            // it would be cut down to Exception and match no kind.
            EXPECT_TRUE(isKind(e, s.kind));
            EXPECT_EQ(std::string(e.what()), s.message);
        }
    }
}

TEST(Exception, MessagesOfEveryKind)
{
    // The second argument is appended after a fixed ". ", so an empty one leaves the trailing
    // space seen in the messages of the table above.
    EXPECT_STREQ(OutOfRangeException("a", "b").what(), "Argument 'a' was out of range. b");
    EXPECT_STREQ(InvalidArgumentException("a", "b").what(), "Argument 'a' was invalid. b");
    EXPECT_STREQ(InvalidArgumentException().what(), "One or more argument was invalid.");
    EXPECT_STREQ(InvalidOperationException("text").what(), "text");

    // The letters' internal error carries an empty message, never a null one.
    const InternalErrorException internal("");
    // Fatal on failure, so the string comparison below runs only on a real pointer.
    ASSERT_NE(internal.what(), nullptr);
    EXPECT_STREQ(internal.what(), "");
}

TEST(Exception, ACopyAnswersTheSameText)
{
    const OutOfRangeException original("iDegree", "");
    // Exceptions may be copied when thrown or caught by value, so a copy must not depend on the
    // original staying alive.
    const OutOfRangeException copy(original);
    EXPECT_STREQ(copy.what(), original.what());
    // Compares the two addresses, not the characters: equal text at a different place means that
    // the copy does not point into the original.
    EXPECT_NE(copy.what(), original.what()); // its own storage

    // what() is virtual, so code that knows only std::exception still gets the composed text.
    const std::exception& asStd = copy;
    EXPECT_STREQ(asStd.what(), "Argument 'iDegree' was out of range. ");
}
